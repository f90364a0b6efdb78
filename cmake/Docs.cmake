# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
# The API reference: `make docs` (the target `docs`) runs Doxygen over the public headers of
# automation, libbrellix and libcalvex into build/docs, HTML and XML, and fails on any warning.
# The docs tests run the same configuration into a folder of their own.
find_program(DOXYGEN_PROGRAM doxygen)
find_program(DOT_PROGRAM dot)
set(BRELLIX_DOCS_DIR ${PROJECT_SOURCE_DIR}/build/docs CACHE PATH "Where make docs writes the reference")

# Writes a Doxyfile at `file` for the output folder `output`.
function(brellix_doxyfile file output)
  set(BRELLIX_DOCS_OUTPUT ${output})
  set(BRELLIX_DOCS_STRIP "${PROJECT_SOURCE_DIR}/automation/include ${PROJECT_SOURCE_DIR}/automation/posix ${PROJECT_SOURCE_DIR}/brellix/include ${PROJECT_SOURCE_DIR}/calvex/include")
  set(BRELLIX_DOCS_INPUT "${BRELLIX_DOCS_STRIP} ${PROJECT_SOURCE_DIR}/docs/api-reference.md")
  set(BRELLIX_DOCS_MAINPAGE ${PROJECT_SOURCE_DIR}/docs/api-reference.md)
  if(DOT_PROGRAM)
    set(BRELLIX_DOCS_HAVE_DOT YES)
  else()
    set(BRELLIX_DOCS_HAVE_DOT NO)
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/Doxyfile.in ${file} @ONLY)
endfunction()

brellix_doxyfile(${PROJECT_BINARY_DIR}/docs/Doxyfile ${BRELLIX_DOCS_DIR})
# For the docs tests: Doxygen takes the output folder from the variable BRELLIX_DOCS_OUTPUT of
# its environment.
brellix_doxyfile(${PROJECT_BINARY_DIR}/docs/Doxyfile.tests "$(BRELLIX_DOCS_OUTPUT)")

if(DOXYGEN_PROGRAM)
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BRELLIX_DOCS_DIR}
    COMMAND ${DOXYGEN_PROGRAM} ${PROJECT_BINARY_DIR}/docs/Doxyfile
    COMMENT "Building the API reference into ${BRELLIX_DOCS_DIR}/html"
    VERBATIM)
endif()
