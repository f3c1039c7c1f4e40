#pragma once

#include <QString>

namespace brenvo {

// The version text: each of the four file-version numbers plus 100, from its third character on, at
// most two characters, joined by "." (1.2.1.9 -> "1.2.1.9"; 15 -> "5").
QString VersaoAtual();
QString VersaoDeNumeros(int maior, int menor, int revisao, int build);

} // namespace brenvo
