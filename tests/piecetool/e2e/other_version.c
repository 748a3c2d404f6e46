/* A DLL that carries only a version resource, of another version than the build's: put
   beside piecetool.exe as piecefile.dll, it shows that -V reads the DLL's own. */
int other_version_marker(void) { return 0; }
