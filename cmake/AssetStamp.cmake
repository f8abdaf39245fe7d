# Writes a header holding the hashes of the embedded files (cmake -DOUT=... -DFILES=a;b -P AssetStamp.cmake).
# The embedding source includes it, so its preprocessed text changes whenever a blob does.
set(_text "")
foreach(_f IN LISTS FILES)
  file(MD5 "${_f}" _h)
  string(APPEND _text "${_h}")
endforeach()
string(MD5 _all "${_text}")
file(WRITE "${OUT}" "#pragma once\n// Generated: hash of the embedded files.\nstatic const char kAssetStamp[] = \"${_all}\";\n")
