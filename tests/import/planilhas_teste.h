#pragma once
// Workbooks for the tests: written with libxlsxwriter, as a spreadsheet program would, or put
// together part by part for what no writer makes (1904 dates, inline rich text, damaged packages).

#include <QByteArray>
#include <QDate>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace brenvo::teste {

// A cell: empty, text, number (with a number format, if given), date cell, or an error value.
struct Cel {
    enum Tipo { Vazia, Texto, Numero, Data, Erro } tipo = Vazia;
    std::string texto; // text, error code ("#N/A") or number format
    double numero = 0;
    QDate data;

    Cel() = default;
    Cel(const char* t) : tipo(Texto), texto(t) {}
    Cel(const QString& t) : tipo(Texto), texto(t.toStdString()) {}
    Cel(double n, const char* formato = "") : tipo(Numero), texto(formato), numero(n) {}
    Cel(int n) : tipo(Numero), numero(n) {}
    Cel(long long n) : tipo(Numero), numero(static_cast<double>(n)) {}
    static Cel Dia(const QDate& d) {
        Cel c;
        c.tipo = Data;
        c.data = d;
        return c;
    }
    static Cel ErroCelula(const char* codigo) {
        Cel c;
        c.tipo = Erro;
        c.texto = codigo;
        return c;
    }
};

struct FolhaTeste {
    std::string nome;
    std::vector<std::vector<Cel>> linhas;
};

// Writes the workbook with libxlsxwriter (dates as date cells "dd/mm/yyyy", shared strings); error
// cells are formulas whose stored result is that error.
void GravaPastaXlsx(const QString& caminho, const std::vector<FolhaTeste>& folhas);

using Partes = std::vector<std::pair<std::string, std::string>>;

// A zip package with these parts, in this order (deflated).
void GravaPacote(const QString& caminho, const Partes& partes);

// The parts of a small workbook around the given sheets (name, what goes inside <sheetData>).
struct PastaManual {
    std::vector<std::pair<std::string, std::string>> folhas;
    std::string textos;   // <si> elements; empty: no shared-string part
    std::string formatos; // <numFmt> elements
    std::string estilos;  // <xf> elements of cellXfs; empty: one plain style
    bool data1904 = false;
    Partes Gera() const;
};

// Replaces every occurrence of de by para in one part of an existing package.
void TrocaNaParte(const QString& caminho, const std::string& parte, const std::string& de,
                  const std::string& para);

QByteArray LeArquivo(const QString& caminho);
void GravaArquivo(const QString& caminho, const QByteArray& bytes);

} // namespace brenvo::teste
