"""Prints a workbook's cells as JSON, as openpyxl reads them: for each sheet
in order, its rows, each cell as [value, type, number format]; dates as
their ISO text, times as H:MM; then its tables, each as [name, ref, rows
of totals, [[column, totals function]...]]; then each column's width; then
how it prints: [orientation, pages wide, pages tall (0: as many as it
takes), whether it is fitted to pages, the rows repeated on each page]. Run
by the tests with an interpreter that has openpyxl.

usage: workbook_cells.py FILE"""

import datetime
import json
import sys

import openpyxl
import openpyxl.utils


def main(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        rows = []
        for row in sheet.iter_rows():
            cells = []
            for cell in row:
                value = cell.value
                if isinstance(value, datetime.time):
                    value = "%d:%02d" % (value.hour, value.minute)
                elif isinstance(value, (datetime.datetime, datetime.date)):
                    value = value.date().isoformat() if isinstance(value, datetime.datetime) else value.isoformat()
                cells.append([value, cell.data_type, cell.number_format])
            rows.append(cells)
        tables = [[t.name, t.ref, t.totalsRowCount or 0, [[c.name, c.totalsRowFunction] for c in t.tableColumns]]
                  for t in sheet.tables.values()]
        widths = [round(sheet.column_dimensions[openpyxl.utils.get_column_letter(k + 1)].width or 0)
                  for k in range(sheet.max_column)]
        setup = sheet.page_setup
        fitted = bool(sheet.sheet_properties.pageSetUpPr and sheet.sheet_properties.pageSetUpPr.fitToPage)
        printed = [setup.orientation, setup.fitToWidth, setup.fitToHeight, fitted, sheet.print_title_rows]
        sheets.append([sheet.title, rows, tables, widths, printed])
    json.dump(sheets, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
