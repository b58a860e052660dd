"""Reads a .docx or .xlsx file with python-docx / openpyxl and prints what a
test needs to check as JSON: for a document the page and every table (cells
as written, with their merges, texts, bold, sizes, direction); for a workbook
the first sheet (its name, merges, cells with value and look, row heights,
italic pieces of rich texts, page setup: paper, orientation, scale, print
titles, page breaks, column widths). With --parts: the package's parts and their
hashes.
"""
import json
import sys


def read_docx(path):
    import docx
    from docx.enum.section import WD_ORIENT
    from docx.enum.text import WD_ALIGN_PARAGRAPH
    from docx.oxml.ns import qn

    d = docx.Document(path)
    sec = d.sections[0]
    # Line spacing a paragraph does not set comes from the document's defaults.
    spacing = d.styles.element.find(qn("w:docDefaults") + "/" + qn("w:pPrDefault") + "/" + qn("w:pPr") + "/" + qn("w:spacing"))
    default_single = spacing is not None and spacing.get(qn("w:line")) == "240" and spacing.get(qn("w:lineRule")) == "auto"
    out = {
        "landscape": sec.orientation == WD_ORIENT.LANDSCAPE,
        "pageWidth": sec.page_width.pt,
        "pageHeight": sec.page_height.pt,
        "leftMargin": sec.left_margin.pt,
        "rightMargin": sec.right_margin.pt,
        "body": [],
        "tables": [],
    }
    for el in d.element.body.iterchildren():
        tag = el.tag.split("}")[1]
        if tag in ("tbl", "p"):
            out["body"].append(tag)
    for t in d.tables:
        borders = {}
        tblBorders = t._tbl.tblPr.find(qn("w:tblBorders"))
        if tblBorders is not None:
            for b in tblBorders:
                borders[b.tag.split("}")[1]] = b.get(qn("w:val"))
        rows = []
        for tr in t._tbl.tr_lst:
            cells = []
            for tc in tr.tc_lst:
                cell = docx.table._Cell(tc, t)
                runs = [r for p in cell.paragraphs for r in p.runs]
                tcPr = tc.tcPr
                direction = None
                if tcPr is not None:
                    td = tcPr.find(qn("w:textDirection"))
                    if td is not None:
                        direction = td.get(qn("w:val"))
                cells.append({
                    "text": cell.text,
                    "bold": bool(runs) and all(r.bold for r in runs),
                    "size": runs[0].font.size.pt if runs and runs[0].font.size else None,
                    "font": runs[0].font.name if runs else None,
                    "span": tc.grid_span,
                    "vmerge": tc.vMerge,
                    "direction": direction,
                    "centred": all(p.alignment == WD_ALIGN_PARAGRAPH.CENTER for p in cell.paragraphs),
                    "italic": [r.text for r in runs if r.italic],
                    "single": all(p.paragraph_format.line_spacing == 1.0
                                  or (p.paragraph_format.line_spacing is None and default_single)
                                  for p in cell.paragraphs),
                })
            rows.append(cells)
        out["tables"].append({
            "rows": len(t.rows),
            "cols": len(t.columns),
            "borders": borders,
            "cells": rows,
        })
    return out


def italic_runs(path):
    """The italic pieces of rich-text cells of the first sheet, by cell reference
    (openpyxl gives a rich text's characters only)."""
    import zipfile
    import xml.etree.ElementTree as ET

    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    with zipfile.ZipFile(path) as z:
        names = z.namelist()
        if "xl/sharedStrings.xml" not in names:
            return {}
        shared = ET.fromstring(z.read("xl/sharedStrings.xml"))
        sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    pieces = []
    for si in shared.findall("m:si", ns):
        pieces.append([r.findtext("m:t", "", ns) for r in si.findall("m:r", ns)
                       if r.find("m:rPr/m:i", ns) is not None])
    out = {}
    for c in sheet.iter("{%s}c" % ns["m"]):
        v = c.findtext("m:v", None, ns)
        if c.get("t") == "s" and v is not None and pieces[int(v)]:
            out[c.get("r")] = pieces[int(v)]
    return out


def read_xlsx(path):
    import openpyxl
    from openpyxl.utils import get_column_letter

    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    # A merged area is drawn as its top-left cell: its other cells take that cell's lines.
    top_left = {}
    for m in ws.merged_cells.ranges:
        for r in range(m.min_row, m.max_row + 1):
            for col in range(m.min_col, m.max_col + 1):
                top_left[(r, col)] = ws.cell(m.min_row, m.min_col)

    def thin(cell):
        b = cell.border
        return all(s is not None and s.style == "thin" for s in (b.left, b.right, b.top, b.bottom))

    cells = {}
    for row in ws.iter_rows():
        for c in row:
            bordered = thin(top_left.get((c.row, c.column), c))
            if c.value is None and not bordered and not c.font.b:
                continue
            cells[c.coordinate] = {
                "value": c.value,
                "bold": bool(c.font.b),
                "h": c.alignment.horizontal,
                "rotation": c.alignment.textRotation,
                "wrap": bool(c.alignment.wrapText),
                "border": bordered,
            }
    heights = {str(r): d.height for r, d in ws.row_dimensions.items() if d.height is not None}
    ps = ws.page_setup
    fit = ws.sheet_properties.pageSetUpPr
    page = {
        "paper": int(ps.paperSize) if ps.paperSize is not None else 0,
        "landscape": ps.orientation == "landscape",
        "scale": int(ps.scale) if ps.scale is not None else 100,
        "fitToPage": bool(fit is not None and fit.fitToPage),
        "fitToWidth": int(ps.fitToWidth) if ps.fitToWidth is not None else 1,
        "titleRows": ws.print_title_rows or "",
        "titleCols": ws.print_title_cols or "",
        # A page starts at each break's row / column + 1.
        "rowBreaks": [b.id + 1 for b in ws.row_breaks.brk],
        "colBreaks": [b.id + 1 for b in ws.col_breaks.brk],
        "widths": {k: d.width for k, d in ws.column_dimensions.items() if d.width},
    }
    return {
        "page": page,
        "italic": italic_runs(path),
        "sheets": wb.sheetnames,
        "title": ws.title,
        "merges": sorted(str(m) for m in ws.merged_cells.ranges),
        "cells": cells,
        "heights": heights,
        "maxRow": ws.max_row,
        "maxColumn": get_column_letter(ws.max_column),
    }


def parts(path):
    """Every part of the package with the SHA-256 of its bytes."""
    import hashlib
    import zipfile

    with zipfile.ZipFile(path) as z:
        return {n: hashlib.sha256(z.read(n)).hexdigest() for n in z.namelist()}


def main():
    if sys.argv[1] == "--parts":
        json.dump(parts(sys.argv[2]), sys.stdout)
        return
    path = sys.argv[1]
    data = read_docx(path) if path.endswith(".docx") else read_xlsx(path)
    json.dump(data, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
