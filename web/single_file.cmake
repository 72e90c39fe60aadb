# The page as one file: each script it loads (the modules with their
# WebAssembly inside, and the page's own) in place of the element that
# loads it. Run with -DPAGE=index.html -DOUT=ripples.html and
# -DSCRIPTS=name=path|name=path|..., each name as the page's src names it.
file(READ ${PAGE} page)
string(REPLACE "|" ";" scripts "${SCRIPTS}")
foreach(pair ${scripts})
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
