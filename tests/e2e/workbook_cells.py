"""Prints a workbook's cells as JSON, as openpyxl reads them: for each sheet
in order, its rows, each cell as [value, type, number format]; dates as
their ISO text. Run by the tests with an interpreter that has openpyxl.

usage: workbook_cells.py FILE"""

import datetime
import json
import sys

import openpyxl


def main(path):
    book = openpyxl.load_workbook(path)
    sheets = []
    for sheet in book.worksheets:
        rows = []
        for row in sheet.iter_rows():
            cells = []
            for cell in row:
                value = cell.value
                if isinstance(value, (datetime.datetime, datetime.date)):
                    value = value.date().isoformat() if isinstance(value, datetime.datetime) else value.isoformat()
                cells.append([value, cell.data_type, cell.number_format])
            rows.append(cells)
        sheets.append([sheet.title, rows])
    json.dump(sheets, sys.stdout)


if __name__ == "__main__":
    main(sys.argv[1])
