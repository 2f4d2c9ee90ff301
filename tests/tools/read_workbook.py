#!/usr/bin/env python3
"""Prints the sheets and cells of an .xlsx workbook as JSON, for the batch workbook tests.

Output: {"sheets": [names], "cells": [[row, column, type, value], ...]} of the first sheet,
rows and columns zero-based; type is openpyxl's data type ("s" for a text cell).
"""
import json
import sys

import openpyxl


def main():
    book = openpyxl.load_workbook(sys.argv[1])
    sheet = book.worksheets[0]
    cells = []
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None:
                cells.append([cell.row - 1, cell.column - 1, cell.data_type, str(cell.value)])
    json.dump({"sheets": book.sheetnames, "cells": cells}, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
