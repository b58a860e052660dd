"""Reads how the tables of a .docx file meet the page, with python-docx, and
prints it as JSON: the text width of the page; per table its layout, column
widths, and per row whether it repeats as a header and may not split, with
its cells (text, width, span, turned, bold, the sizes of its runs). Widths in
points."""
import json
import sys

import docx
from docx.oxml.ns import qn


def twips(el, attr="w:w"):
    v = el.get(qn(attr)) if el is not None else None
    return int(v) / 20.0 if v is not None else None


def main(path):
    d = docx.Document(path)
    sec = d.sections[0]
    out = {
        "textWidth": sec.page_width.pt - sec.left_margin.pt - sec.right_margin.pt,
        "body": [el.tag.split("}")[1] for el in d.element.body.iterchildren() if el.tag.split("}")[1] in ("tbl", "p")],
        "tables": [],
    }
    for t in d.tables:
        tbl = t._tbl
        layout = tbl.tblPr.find(qn("w:tblLayout"))
        table = {
            "layout": layout.get(qn("w:type")) if layout is not None else None,
            "grid": [twips(g) for g in tbl.tblGrid.findall(qn("w:gridCol"))],
            "rows": [],
        }
        for tr in tbl.tr_lst:
            trPr = tr.trPr
            row = {
                "header": trPr is not None and trPr.find(qn("w:tblHeader")) is not None,
                "cantSplit": trPr is not None and trPr.find(qn("w:cantSplit")) is not None,
                "cells": [],
            }
            for tc in tr.tc_lst:
                tcPr = tc.tcPr
                td = tcPr.find(qn("w:textDirection")) if tcPr is not None else None
                sizes = []
                bold = False
                for r in tc.iter(qn("w:r")):
                    bold = bold or r.find(qn("w:rPr") + "/" + qn("w:b")) is not None
                    sz = r.find(qn("w:rPr") + "/" + qn("w:sz"))
                    if sz is not None and "".join(x.text or "" for x in r.iter(qn("w:t"))).strip():
                        sizes.append(int(sz.get(qn("w:val"))) / 2.0)
                row["cells"].append({
                    "text": "\n".join("".join(x.text or "" for x in p.iter(qn("w:t"))) for p in tc.iter(qn("w:p"))),
                    "width": twips(tcPr.find(qn("w:tcW"))) if tcPr is not None else None,
                    "span": tc.grid_span,
                    "continued": tc.vMerge == "continue",
                    "upward": td is not None and td.get(qn("w:val")) == "btLr",
                    "sizes": sizes,
                    "bold": bold,
                })
            table["rows"].append(row)
        out["tables"].append(table)
    json.dump(out, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main(sys.argv[1])
