// Marlin.api itself: the module gathers the shell and the conversion, export and extraction
// libraries; everything it exports is declared in the shell (PlugInMain).
