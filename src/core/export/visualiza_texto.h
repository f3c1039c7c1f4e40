#pragma once
// The text window's save item: the file it proposes and the writing of the text shown.

#include "sistema/sistema.h"

#include <QString>

namespace brenvo {

inline const QString kPastaArquivosTextos = QStringLiteral("Arquivos_Textos");

// "Arquivos_Textos/Resultado_Validacao_" + the selected declarant's CNPJ + "_" + its name + ".txt" under
// the installation folder; the folder is created when missing. Characters a file name cannot hold
// become "_".
QString RetornaArquivoTextoProposto(Sistema& s);

// "Salvar este conteúdo em um arquivo-texto": proposes the file in a save dialog and writes the text
// (Windows-1252, CR LF) to the file chosen. False when cancelled or when it could not be written (the
// reason shown).
bool SalvaTextoVisualizado(Sistema& s, const QString& texto);

} // namespace brenvo
