# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
# brellix-c.lib as Microsoft's linker takes it: MsvcLinkedProgram.c compiled by clang for the
# MSVC target and linked by lld-link (which reads the MSVC library format) against the import
# library alone, then run under wine beside the DLL.
#
#   cmake -DCLANG=... -DLLD_LINK=... -DWINE=... -DINCLUDE=... -DIMPORT_LIBRARY=... -DSOURCE=...
#         -DPROGRAM=.../bin/msvc_linked_program.exe -P MsvcImportLibrary.cmake
get_filename_component(work ${PROGRAM} DIRECTORY)
set(object ${PROGRAM}.obj)
execute_process(COMMAND ${CLANG} --target=x86_64-pc-windows-msvc -ffreestanding -Wall -Werror
    -I${INCLUDE} -c ${SOURCE} -o ${object}
  RESULT_VARIABLE compiled ERROR_VARIABLE compile_errors)
if(NOT compiled EQUAL 0)
  message(FATAL_ERROR "clang did not compile ${SOURCE} for the MSVC target:\n${compile_errors}")
endif()
execute_process(COMMAND ${LLD_LINK} /nologo /entry:entry /subsystem:console /nodefaultlib
    /out:${PROGRAM} ${object} ${IMPORT_LIBRARY}
  RESULT_VARIABLE linked OUTPUT_VARIABLE link_output ERROR_VARIABLE link_errors)
if(NOT linked EQUAL 0)
  message(FATAL_ERROR "lld-link did not take ${IMPORT_LIBRARY}:\n${link_output}${link_errors}")
endif()
execute_process(COMMAND ${WINE} ${PROGRAM} WORKING_DIRECTORY ${work} TIMEOUT 120
  RESULT_VARIABLE ran)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} under wine ended with ${ran}, not 0 (see MsvcLinkedProgram.c)")
endif()
message(STATUS "An MSVC-linked program read a record through brellix-c.lib and brellix-c.dll")
