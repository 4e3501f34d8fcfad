// Compiles the test programs' shared precompiled header; holds nothing else.
