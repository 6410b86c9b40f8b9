# Writes the page's service worker (PAGE_DIR/sw.js) from TEMPLATE: its
# version is the project version and a digest of the files it caches, so any
# change to the page, its program or its assets makes a new worker that the
# browsers take up. Run at every build (cmake -P); the file is rewritten only
# when its text changes.
# Inputs: PAGE_DIR, TEMPLATE, PROJECT_VERSION, FILES (comma-separated, relative to PAGE_DIR).
string(REPLACE "," ";" FILES "${FILES}")
set(_digests "")
set(_quoted "")
foreach(rel IN LISTS FILES)
  if(NOT EXISTS "${PAGE_DIR}/${rel}")
    message(FATAL_ERROR "the service worker caches ${rel}, which the page folder lacks")
  endif()
  file(SHA256 "${PAGE_DIR}/${rel}" _d)
  string(APPEND _digests "${rel}:${_d}\n")
  if(_quoted)
    string(APPEND _quoted ", ")
  endif()
  string(APPEND _quoted "'${rel}'")
endforeach()
string(SHA256 _all "${_digests}")
string(SUBSTRING "${_all}" 0 16 _short)
set(JB_PAGE_VERSION "${PROJECT_VERSION}-${_short}")
set(JB_PAGE_FILES "${_quoted}")
configure_file("${TEMPLATE}" "${PAGE_DIR}/sw.js" @ONLY)
