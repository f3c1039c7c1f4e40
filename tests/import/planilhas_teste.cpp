/*
 * Builds workbook files for the import tests in two ways. GravaPastaXlsx writes sheets of Cel
 * values through libxlsxwriter, then rewrites the error cells inside the finished package with
 * TrocaNaParte. PastaManual::Gera instead assembles the XML parts by hand, and GravaPacote zips
 * any list of parts. TrocaNaParte opens an existing zip, replaces text in one entry and writes the
 * package back, so it can only run after the package has been closed. LeArquivo and GravaArquivo
 * read and write raw bytes for tests that damage files.
 */
#include "planilhas_teste.h"

#include <QFile>

#include <xlsxwriter.h>
#include <zip.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace brenvo::teste {

// Sheets are added in the order of folhas, so the n-th sheet becomes xl/worksheets/sheetN.xml,
// which is the part name the error rewrite below builds.
void GravaPastaXlsx(const QString& caminho, const std::vector<FolhaTeste>& folhas) {
    lxw_workbook* livro = workbook_new(QFile::encodeName(caminho).constData());
    if (!livro) throw std::runtime_error("workbook_new");
    // One shared date format serves every date cell.
    lxw_format* data = workbook_add_format(livro);
    format_set_num_format(data, "dd/mm/yyyy");
    std::vector<std::pair<std::string, lxw_format*>> formatos;
    // A number format is created once per distinct format string and then reused. An empty string
    // yields nullptr, the default format, so numbers built from int or long long get no format.
    auto formato = [&](const std::string& f) -> lxw_format* {
        if (f.empty()) return nullptr;
        for (auto& [nome, fmt] : formatos)
            if (nome == f) return fmt;
        lxw_format* fmt = workbook_add_format(livro);
        format_set_num_format(fmt, f.c_str());
        formatos.emplace_back(f, fmt);
        return fmt;
    };
    for (const FolhaTeste& f : folhas) {
        lxw_worksheet* w = workbook_add_worksheet(livro, f.nome.c_str());
        for (std::size_t l = 0; l < f.linhas.size(); ++l) {
            for (std::size_t c = 0; c < f.linhas[l].size(); ++c) {
                const Cel& cel = f.linhas[l][c];
                // Rows and columns are the zero-based vector positions, as libxlsxwriter counts
                // them, so cell (0,0) is A1.
                const auto lin = static_cast<lxw_row_t>(l);
                const auto col = static_cast<lxw_col_t>(c);
                switch (cel.tipo) {
                // Empty cells write nothing, so no cell element exists for them in the sheet.
                case Cel::Vazia:
                    break;
                case Cel::Texto:
                    worksheet_write_string(w, lin, col, cel.texto.c_str(), nullptr);
                    break;
                case Cel::Numero:
                    worksheet_write_number(w, lin, col, cel.numero, formato(cel.texto));
                    break;
                case Cel::Data: {
                    // Only the date part is written; the time fields are zero.
                    lxw_datetime dt = {cel.data.year(), cel.data.month(), cel.data.day(), 0, 0, 0};
                    worksheet_write_datetime(w, lin, col, &dt, data);
                    break;
                }
                case Cel::Erro:
                    // The formula's stored result is the error code as text, e.g. "#N/A"; its cell
                    // type is switched from string to error after closing.
                    worksheet_write_formula_str(w, lin, col, "=NA()", nullptr, cel.texto.c_str());
                    break;
                }
            }
        }
    }
    // The package must be complete before TrocaNaParte can reopen it.
    if (workbook_close(livro) != LXW_NO_ERROR) throw std::runtime_error("workbook_close");
    // The writer stores a formula's result as a text; a spreadsheet stores an error value.
    for (std::size_t i = 0; i < folhas.size(); ++i) {
        // Collects the distinct error codes of this sheet in first-seen order, so each replacement
        // runs once per code; a single call already replaces every occurrence in the part.
        std::vector<std::string> codigos;
        for (const auto& linha : folhas[i].linhas)
            for (const Cel& cel : linha)
                if (cel.tipo == Cel::Erro &&
                    std::find(codigos.begin(), codigos.end(), cel.texto) == codigos.end())
                    codigos.push_back(cel.texto);
        // Each call reopens and rewrites the whole package; sheet i is part sheet(i+1).xml,
        // matching the order in which the sheets were added.
        for (const std::string& codigo : codigos)
            TrocaNaParte(caminho, "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                         " t=\"str\"><f>NA()</f><v>" + codigo, " t=\"e\"><f>NA()</f><v>" + codigo);
    }
}

// Removing the file and opening with ZIP_TRUNCATE starts from an empty archive. Parts are added in
// the given order, and a name given twice replaces the earlier entry because of ZIP_FL_OVERWRITE.
void GravaPacote(const QString& caminho, const Partes& partes) {
    QFile::remove(caminho);
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    if (!z) throw std::runtime_error("zip_open");
    for (const auto& [nome, conteudo] : partes) {
        // The source points into partes without taking ownership (freep 0), so partes must stay
        // alive until zip_close; it does, because the archive is closed before this call returns.
        zip_source_t* src = zip_source_buffer(z, conteudo.data(), conteudo.size(), 0);
        const zip_int64_t i = src ? zip_file_add(z, nome.c_str(), src, ZIP_FL_OVERWRITE) : -1;
        // On a failed add the archive is discarded, so no file is written by this call.
        if (i < 0) {
            zip_source_free(src);
            zip_discard(z);
            throw std::runtime_error("zip_file_add");
        }
        // The fastest level: some parts of the tests are large and only their reading matters.
        zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 1);
    }
    // Compression and writing happen here, not while the parts are added.
    if (zip_close(z) != 0) throw std::runtime_error("zip_close");
}

// Parts come out in this order: content types, root relationships, one sheet per entry of folhas,
// shared strings if any, then workbook, workbook relationships and styles. GravaPacote keeps that
// order in the zip.
Partes PastaManual::Gera() const {
    const std::string ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    const std::string nsr = "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    Partes p;
    p.emplace_back("[Content_Types].xml",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
    p.emplace_back("_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                  "relationships\"><Relationship Id=\"rId1\" Type=\"" +
                                      rel + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    // date1904 only adds the attribute to workbookPr; with false the element stays empty.
    std::string livro =
        "<workbook " + ns + " " + nsr + "><workbookPr" + (data1904 ? " date1904=\"1\"" : "") + "/><sheets>";
    std::string rels =
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    // Sheet n (1-based) gets sheetId n, relationship rIdn and part worksheets/sheetn.xml, keeping
    // the three aligned. The name and the sheetData text are inserted as given, so they must
    // already be valid XML.
    for (std::size_t i = 0; i < folhas.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        livro += "<sheet name=\"" + folhas[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + rel + "worksheet\" Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        p.emplace_back("xl/worksheets/sheet" + n + ".xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet " + ns + " " + nsr +
                           "><sheetData>" + folhas[i].second + "</sheetData></worksheet>");
    }
    livro += "</sheets></workbook>";
    // Styles and shared strings use the ids rIdE and rIdT, which cannot clash with the numeric
    // sheet ids.
    rels += "<Relationship Id=\"rIdE\" Type=\"" + rel + "styles\" Target=\"styles.xml\"/>";
    // With no textos, neither the part nor its relationship is produced.
    if (!textos.empty()) {
        rels += "<Relationship Id=\"rIdT\" Type=\"" + rel + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
        p.emplace_back("xl/sharedStrings.xml", "<sst " + ns + ">" + textos + "</sst>");
    }
    rels += "</Relationships>";
    p.emplace_back("xl/workbook.xml", livro);
    p.emplace_back("xl/_rels/workbook.xml.rels", rels);
    // numFmts is always emitted, and is empty when formatos is empty. cellXfs falls back to one xf
    // with numFmtId 0 so that style index 0 exists.
    p.emplace_back("xl/styles.xml", "<styleSheet " + ns + "><numFmts>" + formatos + "</numFmts><cellXfs>" +
                                        (estilos.empty() ? std::string("<xf numFmtId=\"0\"/>") : estilos) +
                                        "</cellXfs></styleSheet>");
    return p;
}

// Reads the whole part into memory, replaces every occurrence from left to right and writes the
// package back. A missing part discards the archive and throws, leaving the file as it was.
void TrocaNaParte(const QString& caminho, const std::string& parte, const std::string& de,
                  const std::string& para) {
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), 0, &erro);
    if (!z) throw std::runtime_error("zip_open");
    const zip_int64_t i = zip_name_locate(z, parte.c_str(), 0);
    zip_stat_t st;
    if (i < 0 || zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0) {
        zip_discard(z);
        throw std::runtime_error("parte ausente: " + parte);
    }
    // The string is sized from the stat's uncompressed size, so the read fills it exactly.
    std::string texto(st.size, '\0');
    zip_file_t* f = zip_fopen_index(z, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, texto.data(), texto.size());
    zip_fclose(f);
    // The search resumes after the inserted text, so a para that contains de is not replaced
    // again: de "a" and para "aa" on "a" give "aa" and the loop ends.
    for (std::size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + para.size()))
        texto.replace(p, de.size(), para);
    // The buffer must outlive zip_close.
    auto novo = std::make_unique<std::string>(std::move(texto));
    // The source borrows the buffer held by novo, which lives until this function returns, past
    // zip_close.
    zip_source_t* src = zip_source_buffer(z, novo->data(), novo->size(), 0);
    // Replacing by index keeps the entry's name and its position in the archive.
    zip_file_replace(z, static_cast<zip_uint64_t>(i), src, 0);
    if (zip_close(z) != 0) throw std::runtime_error("zip_close");
}

// A file that cannot be opened yields an empty array, the same as an empty file.
QByteArray LeArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// If the file cannot be opened, nothing is written and no error is reported.
void GravaArquivo(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

} // namespace brenvo::teste
