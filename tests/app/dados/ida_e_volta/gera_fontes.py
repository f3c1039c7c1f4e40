#!/usr/bin/env python3
"""Writes the round-trip test's source files from mes.json, as other programs write them: the XML and
text sources a dairy's system would write (Python's own XML escaping), the workbook of openpyxl and
the same workbook saved by LibreOffice, and the workbooks of the cases the import must refuse.

Run it again (python3 gera_fontes.py, with python3-openpyxl and libreoffice-calc-nogui installed)
only when mes.json changes; its outputs are committed, so the tests start no spreadsheet program.
"""

import datetime
import json
import os
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape, quoteattr

import openpyxl

AQUI = os.path.dirname(os.path.abspath(__file__))
NOTA = ["DT_NF", "NR_NF", "CD_SERIE", "CD_CHAVE", "FL_RESPONSABILIDADE", "QT_LITROS", "VR_TOTAL_NF",
        "VR_MERCADORIA", "VR_FRETE", "VR_BC", "VR_INCENTIVO", "VR_DEDUCOES", "VR_ICMS"]
RECEBIMENTO = ["DT_RECEBIMENTO", "QT_LITROS", "CD_PLACA"]
PRODUTOR = ["CD_PRODUTOR_IE", "CD_PRODUTOR_CPF", "NM_PRODUTOR"]
DECLARANTE = ["NM_DECLARANTE", "CD_CNPJ", "CD_IE", "DS_EMAIL"]


def caminho(nome):
    return os.path.join(AQUI, nome)


def ultimo_dia(ano, mes):
    seguinte = datetime.date(ano + mes // 12, mes % 12 + 1, 1)
    return seguinte - datetime.timedelta(days=1)


def elemento(campo, valor):
    tag = campo.lower()
    return "<%s>%s</%s>" % (tag, escape(valor, {'"': "&quot;", "'": "&apos;"}), tag)


def xml(mes, declaracao):
    ano, m = mes["ano"], mes["mes"]
    linhas = ['<?xml version="1.0" encoding="%s"?>' % declaracao, "<operacoesRecebimentoLeite>"]
    linhas.append("  <dadosDeclarante>" + "".join(elemento(c, mes["declarante"][c]) for c in DECLARANTE) +
                  "</dadosDeclarante>")
    linhas += ["  <periodo>", "    <inicio>01/%02d/%d</inicio>" % (m, ano),
               "    <fim>%s</fim>" % ultimo_dia(ano, m).strftime("%d/%m/%Y"), "  </periodo>",
               "  <produtoresCadastro>"]
    for p in mes["produtores"]:
        linhas.append("    <produtor>" + "".join(elemento(c, p[c]) for c in PRODUTOR) + "</produtor>")
    linhas += ["  </produtoresCadastro>", "  <mapaRecebimentos>"]
    for p in mes["produtores"]:
        ie = p["CD_PRODUTOR_IE"]
        notas = [n for n in mes["notas"] if n["CD_PRODUTOR_IE"] == ie]
        recebimentos = [r for r in mes["recebimentos"] if r["CD_PRODUTOR_IE"] == ie]
        if not notas and not recebimentos:
            continue
        linhas.append("    <produtor IE=%s>" % quoteattr(ie))
        linhas.append("      <dadosProdutor>" + "".join(elemento(c, p[c]) for c in PRODUTOR) +
                      "</dadosProdutor>")
        linhas.append("      <notasFiscais>")
        for n in notas:
            linhas.append("        <nota>" + "".join(elemento(c, n[c]) for c in NOTA) + "</nota>")
        linhas.append("      </notasFiscais>")
        linhas.append("      <movimentacaoDiaria>")
        for r in recebimentos:
            dia = "d" + r["DT_RECEBIMENTO"][:2]
            linhas.append("        <%s>%s</%s>" % (dia, "".join(elemento(c, r[c]) for c in RECEBIMENTO), dia))
        linhas.append("      </movimentacaoDiaria>")
        linhas.append("    </produtor>")
    linhas += ["  </mapaRecebimentos>", "</operacoesRecebimentoLeite>"]
    return "\r\n".join(linhas) + "\r\n"


def escapa_barra(valor):
    """The text format's escape: "|" as "\\|", a "\\" before "\\" or "|" or ending the value as "\\\\"."""
    r = []
    for i, c in enumerate(valor):
        if c == "|":
            r.append("\\|")
        elif c == "\\" and (i + 1 == len(valor) or valor[i + 1] in "\\|"):
            r.append("\\\\")
        else:
            r.append(c)
    return "".join(r)


def texto(mes):
    def linha(tipo, valores):
        return tipo + "|" + "".join(escapa_barra(v) + "|" for v in valores)

    linhas = [linha("100", DECLARANTE), linha("200", ["CD_PRODUTOR_IE"] + RECEBIMENTO),
              linha("300", ["CD_PRODUTOR_IE"] + NOTA), linha("400", PRODUTOR),
              linha("111", [mes["declarante"][c] for c in DECLARANTE])]
    for tipo, lista, campos in (("211", "recebimentos", ["CD_PRODUTOR_IE"] + RECEBIMENTO),
                                ("311", "notas", ["CD_PRODUTOR_IE"] + NOTA),
                                ("411", "produtores", PRODUTOR)):
        for registro in mes[lista]:
            linhas.append(linha(tipo, [registro[c] for c in campos]))
        linhas.append("%s|%d|" % (str(int(tipo) + 88), len(mes[lista])))
    linhas.append("999|FIM|")
    return "\r\n".join(linhas) + "\r\n"


def valor_celula(campo, valor):
    if campo.startswith("DT_"):
        return datetime.datetime.strptime(valor, "%d/%m/%Y")
    if campo.startswith("QT_") or campo.startswith("VR_"):
        return float(valor.replace(",", "."))
    return valor


def folha(pasta, titulo, campos, registros, primeira=False, ie_numero=False):
    f = pasta.active if primeira else pasta.create_sheet()
    f.title = titulo
    f.append(campos)
    for registro in registros:
        linha = []
        for c in campos:
            v = valor_celula(c, registro[c])
            # As users type them: the IE a number, its leading zeros lost (the reader pads them back).
            if ie_numero and c == "CD_PRODUTOR_IE":
                v = int(v)
            linha.append(v)
        f.append(linha)
        for celula in f[f.max_row]:
            if isinstance(celula.value, datetime.datetime):
                celula.number_format = "DD/MM/YYYY"
    return f


def pasta_do_mes(mes):
    pasta = openpyxl.Workbook()
    folha(pasta, "Produtores", PRODUTOR, mes["produtores"], primeira=True)
    folha(pasta, "Recebimentos", ["CD_PRODUTOR_IE"] + RECEBIMENTO, mes["recebimentos"], ie_numero=True)
    folha(pasta, "Notas Fiscais", ["CD_PRODUTOR_IE"] + NOTA, mes["notas"])
    return pasta


def libreoffice(origem, destino):
    soffice = shutil.which("soffice")
    if not soffice:
        sys.exit("soffice não encontrado: instale libreoffice-calc-nogui")
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([soffice, "--headless", "-env:UserInstallation=file://" + tmp + "/perfil",
                        "--convert-to", "xlsx:Calc MS Excel 2007 XML", "--outdir", tmp + "/saida", origem],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.move(os.path.join(tmp, "saida", os.path.basename(origem)), destino)


def main():
    with open(caminho("mes.json"), encoding="utf-8") as f:
        mes = json.load(f)

    with open(caminho("mes.xml"), "wb") as f:
        f.write(xml(mes, "ISO-8859-1").encode("cp1252"))
    # UTF-8 without a byte-order mark, named only by the declaration.
    with open(caminho("mes.utf8.xml"), "wb") as f:
        f.write(xml(mes, "UTF-8").encode("utf-8"))
    with open(caminho("mes.txt"), "wb") as f:
        f.write(texto(mes).encode("cp1252"))

    pasta_do_mes(mes).save(caminho("mes.openpyxl.xlsx"))
    libreoffice(caminho("mes.openpyxl.xlsx"), caminho("mes.libreoffice.xlsx"))

    # A formula no program has calculated: openpyxl writes it with an empty value.
    pasta = pasta_do_mes(mes)
    pasta["Recebimentos"]["C3"] = "=100+8.5"
    pasta.save(caminho("formula.openpyxl.xlsx"))

    # Values the layout or the media cannot hold, one a row (a sheet with problems stops the reading of the
    # next ones: names and numbers in workbooks of their own).
    pasta = pasta_do_mes(mes)
    receb = pasta["Recebimentos"]
    for litros in (1e20, 1e308, -50000000000.0, 99999999999999999999.99):
        receb.append([int(mes["recebimentos"][0]["CD_PRODUTOR_IE"]), datetime.datetime(2022, 1, 2), litros,
                      "ABC1D23"])
        receb.cell(receb.max_row, 2).number_format = "DD/MM/YYYY"
    pasta.save(caminho("numeros.openpyxl.xlsx"))
    pasta = pasta_do_mes(mes)
    produtores = pasta["Produtores"]
    for linha, nome in ((2, "JOSÉ\x7fDEL"), (3, "MARIA\x81C1"), (4, "ŁUKASZ")):
        produtores.cell(linha, 3).value = nome
    pasta.save(caminho("nomes.openpyxl.xlsx"))


if __name__ == "__main__":
    main()
