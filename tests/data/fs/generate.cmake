# Writes a large, compressible test asset to OUT (the build runs it before
# packing the file into a test package).
string(REPEAT "generated asset line, packed by the build\n" 4096 _text)
file(WRITE ${OUT} "${_text}")
