"""The report page in a headless Chromium: its DOM as laid out, its tables,
its print and screenshots."""

import html as html_module
import html.parser
import json
import os
import re
import shutil
import struct
import subprocess
import zlib

from desk import PATIENCE, put_file


BROWSER = shutil.which("chromium-headless-shell") or shutil.which("chromium")
CJK_FONT = shutil.which("fc-list") and subprocess.run(["fc-list", ":lang=zh"], capture_output=True).stdout.strip()


class Browser:
    """Headless Chromium on copies of a page. The page has no script: a
    copy gets one where a test must measure the layout."""

    def __init__(self, directory):
        self.dir = directory
        self.flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                      "--disable-component-update", "--disable-sync", "--user-data-dir=" + directory + "/profile"]
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            self.flags.append("--no-sandbox")

    def page(self, html, name):
        return "file://" + put_file(self.dir, name, html)

    def run(self, *args):
        return subprocess.run([BROWSER, *self.flags, *args], capture_output=True, timeout=PATIENCE)

    def dom(self, html):
        return self.run("--dump-dom", self.page(html, "report.html")).stdout.decode()

    def layout(self, html, width):
        """At `width` px: how wide the page scrolls, how wide the window
        shows, and the rightmost edge of anything outside a box of its own
        that scrolls, with what it is."""
        probe = b"""<script>
var shown = document.documentElement.clientWidth, edge = 0, what = '';
document.querySelectorAll('body *').forEach(function (e) {
  if (e.closest('.wide') && !e.classList.contains('wide')) return;
  var right = e.getBoundingClientRect().right;
  if (right > edge) { edge = right; what = e.tagName + (e.id ? '#' + e.id : ''); }
});
document.body.insertAdjacentHTML('beforeend', '<pre id=measured>' + document.documentElement.scrollWidth
  + ' ' + shown + ' ' + Math.ceil(edge) + ' ' + what + '</pre>');
</script></body>"""
        dom = self.run("--window-size=%d,900" % width, "--dump-dom",
                       self.page(html.replace(b"</body>", probe), "measured.html")).stdout.decode()
        scroll, shown, edge, what = re.search(r"<pre id=\"measured\">(\d+) (\d+) (\d+) (\S*)</pre>", dom).groups()
        return int(scroll), int(shown), int(edge), what

    def seen(self, html, width):
        """At `width` px: the window's width; each table's heads, and for each
        row the right edge of each cell as placed before any box is scrolled;
        the hours of each grid shown, with the right edge of each head; and
        the size each chart's or grid's text is drawn at, once its SVG is scaled;
        and the texts that pass their SVG's right edge, cut off."""
        probe = b"""<script>
var seen = {shown: document.documentElement.clientWidth, heads: {}, rows: {}, grids: [], fonts: [], cut: []};
document.querySelectorAll('table[id]').forEach(function (t) {
  seen.heads[t.id] = Array.from(t.querySelectorAll('thead th')).map(function (c) { return c.textContent; });
  seen.rows[t.id] = Array.from(t.querySelectorAll('tbody tr')).map(function (r) {
    return Array.from(r.cells).map(function (c) { return Math.ceil(c.getBoundingClientRect().right); });
  });
});
document.querySelectorAll('figure svg').forEach(function (svg) {
  var box = svg.getBoundingClientRect();
  if (box.width == 0) return;
  var scale = box.width / svg.viewBox.baseVal.width;
  svg.querySelectorAll('text').forEach(function (t) {
    seen.fonts.push(parseFloat(getComputedStyle(t).fontSize) * scale);
    var drawn = t.getBBox();
    if (drawn.x + drawn.width > svg.viewBox.baseVal.width + 0.5) seen.cut.push(t.textContent);
  });
  if (svg.closest('#hours')) {
    seen.grids.push(Array.from(svg.querySelectorAll('text')).filter(function (t) {
      return /^\\d+$/.test(t.textContent) && !t.closest('rect') && !t.hasAttribute('style');
    }).map(function (t) { return [t.textContent, Math.ceil(t.getBoundingClientRect().right)]; }));
  }
});
document.body.insertAdjacentHTML('beforeend', '<pre id=seen>' + JSON.stringify(seen) + '</pre>');
</script></body>"""
        dom = self.run("--window-size=%d,900" % width, "--dump-dom",
                       self.page(html.replace(b"</body>", probe), "seen.html")).stdout.decode()
        return json.loads(html_module.unescape(re.search(r"<pre id=\"seen\">(.*?)</pre>", dom, re.S)[1]))

    def screenshot(self, html, width):
        shot = os.path.join(self.dir, "shot-%d.png" % width)
        self.run("--window-size=%d,2000" % width, "--screenshot=" + shot, self.page(html, "report.html"))
        return shot

    def printed_pages(self, html, size):
        self.pdf = os.path.join(self.dir, "report-%s.pdf" % size)
        paged = html.replace(b"</style>", b"@page{size:" + size.encode() + b"}</style>", 1)
        self.run("--no-pdf-header-footer", "--print-to-pdf=" + self.pdf, self.page(paged, "paged.html"))
        count = int(re.search(rb"Pages:\s+(\d+)", subprocess.run(["pdfinfo", self.pdf], capture_output=True).stdout)[1])
        return [subprocess.run(["pdftotext", "-layout", "-f", str(k), "-l", str(k), self.pdf, "-"],
                               capture_output=True).stdout.decode() for k in range(1, count + 1)]

    def screenshot_of_text(self, html, text):
        """The page's body, in the page's own style, holding only `text`, large."""
        shot = os.path.join(self.dir, "text-%x.png" % ord(text[0]))
        probe = ("<script>document.body.innerHTML = '<span style=\"font-size:60px\">%s</span>'</script></body>"
                 % text).encode()
        self.run("--window-size=300,120", "--screenshot=" + shot,
                 self.page(html.replace(b"</body>", probe), "text.html"))
        return shot


class PageTables(html.parser.HTMLParser):
    """The cells of each table with an id, row by row (the heads left out),
    and the titles of the hours' grid, from a page's DOM."""

    def __init__(self, dom):
        super().__init__()
        self.tables, self.titles = {}, []
        self.table = self.row = self.text = None
        self.feed(dom)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "table" and "id" in attrs:
            self.table = self.tables.setdefault(attrs["id"], [])
        elif tag == "tr" and self.table is not None:
            self.row = []
        elif tag in ("td", "title") and (self.row is not None or tag == "title"):
            self.text = ""

    def handle_endtag(self, tag):
        if tag == "table":
            self.table = None
        elif tag == "tr" and self.row is not None:
            if self.row:
                self.table.append(self.row)
            self.row = None
        elif tag == "td" and self.row is not None and self.text is not None:
            self.row.append(self.text)
            self.text = None
        elif tag == "title" and self.text is not None:
            self.titles.append(self.text)
            self.text = None

    def handle_data(self, data):
        if self.text is not None:
            self.text += data

    def hours(self, label):
        """{hour: students in the room from billed stays} of one day, from the grid's titles."""
        found = {}
        for title in self.titles:
            m = re.fullmatch(re.escape(label) + r", (\d+):00: (\d+) billed in the room.*", title)
            if m and int(m[2]):
                found[int(m[1])] = int(m[2])
        return found


def share_not_white(png_path):
    """The share of a PNG's pixels that are not white (8-bit RGB or RGBA)."""
    with open(png_path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat, width, height, channels = 8, b"", 0, 0, 3
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and color in (2, 6), (depth, color)
            channels = 4 if color == 6 else 3
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - channels] if x >= channels else 0
            up, corner = previous[x], previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        previous = line
    dark = sum(1 for line in rows for x in range(0, stride, channels) if min(line[x:x + 3]) < 200)
    return dark / (width * height)
