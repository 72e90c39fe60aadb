# The page as one file: the module's script (with its WebAssembly inside)
# and the page's script in place of the two script elements that load them.
# Run with -DPAGE=index.html -DMODULE=... -DSCRIPT=ripples.js -DOUT=...
file(READ ${PAGE} page)
foreach(pair "ripples_core.js=${MODULE}" "ripples.js=${SCRIPT}")
  string(REGEX REPLACE "=.*" "" name "${pair}")
  string(REGEX REPLACE "^[^=]*=" "" path "${pair}")
  file(READ ${path} script)
  # Inside a script element only "</script" could end it early.
  string(REPLACE "</script" "<\\/script" script "${script}")
  set(element "<script src=\"${name}\"></script>")
  string(FIND "${page}" "${element}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${element}")
  endif()
  string(REPLACE "${element}" "<script>\n${script}</script>" page "${page}")
endforeach()
file(WRITE ${OUT} "${page}")
