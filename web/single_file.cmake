# The page as one file that works opened from disk: the style, the icon,
# each module's loader with its WebAssembly in a data block (which the page
# hands to the loader, so nothing is fetched) and the page's script, each in
# place of the element that loads it, and the policy for inline content.
# Run with -DPAGE=index.html -DOUT=ripples.html -DDIR=<the built page>
# -DSOURCE=<web/> -DNODE=<node>.
file(READ ${PAGE} page)

function(replace_once from to)
  string(FIND "${page}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no ${from}")
  endif()
  string(REPLACE "${from}" "${to}" page "${page}")
  set(page "${page}" PARENT_SCOPE)
endfunction()

# Inside a script or style element only "</script" or "</style" could end it early.
function(inline_text path out)
  file(READ ${path} text)
  string(REPLACE "</script" "<\\/script" text "${text}")
  string(REPLACE "</style" "<\\/style" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(base64 path out)
  execute_process(COMMAND ${NODE} -e "process.stdout.write(require('fs').readFileSync(process.argv[1]).toString('base64'))"
                          ${path} OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not encode ${path}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

string(REGEX MATCH "content=\"default-src[^\"]*\"" policy "${page}")
replace_once("${policy}"
  "content=\"default-src 'none'; script-src 'unsafe-inline' 'wasm-unsafe-eval'; style-src 'unsafe-inline'; img-src data:; base-uri 'none'; form-action 'none'\"")
base64(${DIR}/ripples.png icon)
replace_once("href=\"ripples.png\"" "href=\"data:image/png;base64,${icon}\"")
inline_text(${SOURCE}/ripples.css style)
replace_once("<link rel=\"stylesheet\" href=\"ripples.css\">" "<style>\n${style}</style>")
set(scripts "")
foreach(module ripples_core ripples_core_simd128)
  inline_text(${DIR}/${module}.js loader)
  base64(${DIR}/${module}.wasm wasm)
  string(APPEND scripts "<script>\n${loader}</script>\n"
         "<script type=\"application/octet-stream\" id=\"${module}.wasm\">${wasm}</script>\n")
endforeach()
inline_text(${SOURCE}/ripples.js script)
replace_once("<script src=\"ripples.js\"></script>" "${scripts}<script>\n${script}</script>")
file(WRITE ${OUT} "${page}")
