#pragma once
// Redrawing every view of every open document, for code below the shell.
//
// The shell installs the function that walks its documents and updates their
// views with a hint; it runs on the UI thread only, so other threads hand the
// call over with RunOnUIThread. Without an installed function (tests, tools)
// nothing is redrawn.

// Hint bits are the views' own: 0 updates nothing.
using UpdateAllDocViewsCallback = void (*)(int hint);

// Installs the shell's function; null removes it.
void SetUpdateAllDocViewsCallback(UpdateAllDocViewsCallback callback);

// Updates every view of every document with the hint; nothing for hint 0.
void UpdateAllDocViews(int hint);
