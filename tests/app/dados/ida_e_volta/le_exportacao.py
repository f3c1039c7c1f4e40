#!/usr/bin/env python3
"""Reads what Brenvo exported as another program does, and prints it as JSON for the round-trip test.

  le_exportacao.py planilha ARQUIVO.xlsx    every sheet by openpyxl: {"sheet": [[cell, ...], ...]}
  le_exportacao.py csv ARQUIVO.csv ...      every file by the csv module (Windows-1252, "|" between
                                            values, no quoting): {"file name": [[value, ...], ...]}

A cell is null when empty, a number as a JSON number, "D:dd/mm/yyyy" for a date, "S:" + text for a text.
"""

import csv
import datetime
import json
import os
import sys


def celula(v):
    if v is None:
        return None
    if isinstance(v, datetime.datetime):
        return "D:" + v.strftime("%d/%m/%Y")
    if isinstance(v, bool):
        return "S:" + str(v)
    if isinstance(v, (int, float)):
        return v
    return "S:" + str(v)


def planilha(caminho):
    import openpyxl
    pasta = openpyxl.load_workbook(caminho)
    return {f.title: [[celula(v) for v in linha] for linha in f.iter_rows(values_only=True)]
            for f in pasta.worksheets}


def csvs(caminhos):
    r = {}
    for c in caminhos:
        with open(c, encoding="cp1252", newline="") as f:
            r[os.path.basename(c)] = list(csv.reader(f, delimiter="|", quoting=csv.QUOTE_NONE))
    return r


def main():
    modo, arquivos = sys.argv[1], sys.argv[2:]
    r = planilha(arquivos[0]) if modo == "planilha" else csvs(arquivos)
    sys.stdout.write(json.dumps(r, ensure_ascii=True))


if __name__ == "__main__":
    main()
