# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
# Run by cpack once the package's tree is installed and before it is packed
# (CPACK_PRE_BUILD_SCRIPTS, cmake/WindowsPackaging.cmake): each program and DLL loses its
# debugging information, which goes to a .debug file of the same name in a separate tree, and
# keeps a debug link to it; static libraries lose theirs. The separate tree is zipped as
# CPACK_BRELLIX_DEBUG_ARCHIVE.
set(staging ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(debug ${CPACK_BRELLIX_DEBUG_FOLDER})
file(REMOVE_RECURSE ${debug})
file(MAKE_DIRECTORY ${debug})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}): ${errors}")
  endif()
endfunction()

file(GLOB_RECURSE binaries LIST_DIRECTORIES false ${staging}/*.exe ${staging}/*.dll)
foreach(binary ${binaries})
  file(RELATIVE_PATH relative ${staging} ${binary})
  get_filename_component(folder ${debug}/${relative} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  set(kept ${debug}/${relative}.debug)
  run(${CPACK_BRELLIX_OBJCOPY} --only-keep-debug ${binary} ${kept})
  run(${CPACK_BRELLIX_STRIP} --strip-all ${binary})
  # The link names the file alone: GDB looks for it beside the binary and in its debug folders.
  get_filename_component(kept_folder ${kept} DIRECTORY)
  get_filename_component(kept_name ${kept} NAME)
  get_filename_component(binary_folder ${binary} DIRECTORY)
  execute_process(COMMAND ${CPACK_BRELLIX_OBJCOPY} --add-gnu-debuglink=${kept_name} ${binary}
    WORKING_DIRECTORY ${kept_folder} RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "adding the debug link to ${binary} failed: ${errors}")
  endif()
endforeach()

# Static libraries keep their symbols, which a program links against, and lose the rest. The
# import libraries (.dll.a) have no debugging information.
file(GLOB_RECURSE archives LIST_DIRECTORIES false ${staging}/*.a)
foreach(archive ${archives})
  if(NOT archive MATCHES "\\.dll\\.a$")
    run(${CPACK_BRELLIX_STRIP} --strip-debug ${archive})
  endif()
endforeach()

get_filename_component(parent ${debug} DIRECTORY)
get_filename_component(top ${debug} NAME)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${CPACK_BRELLIX_DEBUG_ARCHIVE} --format=zip ${top}
  WORKING_DIRECTORY ${parent} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "zipping ${debug} failed")
endif()
