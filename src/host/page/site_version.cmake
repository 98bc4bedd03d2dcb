# cmake -DSITE=DIR -DTEMPLATE=sw.js.in -DFILES="a;b" -P site_version.cmake:
# writes DIR/sw.js with the site's files and a version that is a digest of
# their contents, so that a new build is a new version and the same build
# the same one.
set(digests "")
set(quoted "")
foreach(file ${FILES})
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  if(quoted)
    string(APPEND quoted ", ")
  endif()
  string(APPEND quoted "'${file}'")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 KX_SITE_VERSION)
set(KX_SITE_FILES ${quoted})
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
