// The window tests' helpers (waiting, answering modal boxes and dialogs,
// example files) are shared with the main window's tests.
#include "../app/gui_test_support.cpp"
