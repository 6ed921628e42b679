#!/usr/bin/python3
"""Prints what a reader of an xlsx workbook sees, as JSON: the sheet names and, per cell of the
first sheet, its formula or value, the cached value of a formula, and its format."""
import json
import sys

import openpyxl


def side(border, name):
    return getattr(border, name).style


def main(path):
    formulas = openpyxl.load_workbook(path)
    values = openpyxl.load_workbook(path, data_only=True)
    sheet, cached = formulas.worksheets[0], values.worksheets[0]
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            cells[cell.coordinate] = {
                "value": cell.value,
                "cached": cached[cell.coordinate].value,
                "font": cell.font.name,
                "size": cell.font.sz,
                "bold": bool(cell.font.b),
                "borders": [side(cell.border, s) for s in ("left", "right", "top", "bottom")],
                "fill": cell.fill.fgColor.rgb if cell.fill.patternType == "solid" else None,
                "format": cell.number_format,
                "align": cell.alignment.horizontal,
            }
    json.dump({"sheets": formulas.sheetnames, "cells": cells}, sys.stdout, default=str)


if __name__ == "__main__":
    main(sys.argv[1])
