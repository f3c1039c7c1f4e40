#pragma once
// The edit rules of the working tables, as hooks of their operations. They read the edit-situation
// switches of Sistema to tell a user's edit (interactive: checked, shown, refused) from an import's fill
// (the producer problems go to slErros instead, and the post is accepted).

namespace brenvo {

class Sistema;

// Sets the hooks of every table of s.dados. Called once, when the Sistema is created.
void InstalaRegrasTabelas(Sistema& s);

} // namespace brenvo
