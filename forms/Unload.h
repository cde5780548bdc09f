#pragma once

class QWidget;

namespace forms {

// Closes a window the way the program's windows are closed: first it is made
// invisible, then it is unloaded (closed, which destroys a window that has
// Qt::WA_DeleteOnClose). Returns false when the window refused to close.
// The dialogs it owns (those made with it as their parent) close with it;
// windows of their own stay.
//
// Qt ends the program when the last visible window closes, and a window
// hidden before its close no longer counts; so when no other window is left
// on screen, this ends the program itself.
bool unload(QWidget* window);

}  // namespace forms
