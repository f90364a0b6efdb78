# SPDX-License-Identifier: Apache-2.0
# SPDX-FileCopyrightText: 2026-2027 The Brellix authors
# What `cmake --install` puts in place, for programs built against the libraries and for people
# at a shell: the two libraries with their headers, a CMake package and pkg-config files, the
# programs with their manual pages, and the Python module.
#
# Installed programs find the libraries through RUNPATHs relative to their own file ($ORIGIN),
# so an installed tree works wherever it is put and nothing points back into the build tree.
# libbrellix loads libcalvex from its own folder at run time, which needs no RUNPATH at all.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(BRELLIX_CMAKE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Brellix)
set(BRELLIX_PKGCONFIG_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The RUNPATH of a file installed in `folder` that finds the libraries: $ORIGIN and the way from
# that folder to the library folder, both relative to the prefix.
function(brellix_runpath_to_libraries folder out)
  file(RELATIVE_PATH way /prefix/${folder} /prefix/${CMAKE_INSTALL_LIBDIR})
  string(REGEX REPLACE "/$" "" way "${way}")
  if(way STREQUAL "")
    set(${out} "$ORIGIN" PARENT_SCOPE)
  else()
    set(${out} "$ORIGIN/${way}" PARENT_SCOPE)
  endif()
endfunction()

# Programs built against the installed libraries compile as C++20 (the headers need it) and
# find them by <brellix/...>, <calvex/...> and <automation/...>.
foreach(library automation brellix calvex)
  target_include_directories(${library} INTERFACE $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  target_compile_features(${library} INTERFACE cxx_std_20)
endforeach()

install(TARGETS automation brellix calvex
  EXPORT BrellixTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY
    ${PROJECT_SOURCE_DIR}/automation/include/automation
    ${PROJECT_SOURCE_DIR}/brellix/include/brellix
    ${PROJECT_SOURCE_DIR}/calvex/include/calvex
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")
# automation/ keeps a header per operating system beside the shared ones; this system's go with
# them, since the shared headers include them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/automation/${BRELLIX_PLATFORM}/automation
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")

# The simulated controller inside a program, for programs that test without a controller:
# Brellix::sim (the sim: port, brellix::sim::RegisterSimBackend in <sim/SimBackend.h>), static,
# over the shared libbrellix.
if(TARGET brellix_sim_port)
  target_include_directories(brellix_sim_model INTERFACE
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  set_target_properties(brellix_sim_port PROPERTIES EXPORT_NAME sim)
  set_target_properties(brellix_sim_model PROPERTIES EXPORT_NAME sim_model)
  install(TARGETS brellix_sim_port brellix_sim_model
    EXPORT BrellixTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/sim/include/sim
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
    FILES_MATCHING PATTERN "*.h")
endif()

# find_package(Brellix 0.1 REQUIRED): Brellix::brellix, Brellix::calvex (and the header-only
# Brellix::automation both stand on), Brellix::sim. Any 0.x release of 0.1 or later is compatible until 1.0.
install(EXPORT BrellixTargets
  NAMESPACE Brellix::
  FILE BrellixTargets.cmake
  DESTINATION ${BRELLIX_CMAKE_INSTALL_DIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/BrellixConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/BrellixConfig.cmake
  INSTALL_DESTINATION ${BRELLIX_CMAKE_INSTALL_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/BrellixConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMinorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/package/BrellixConfig.cmake
    ${PROJECT_BINARY_DIR}/package/BrellixConfigVersion.cmake
  DESTINATION ${BRELLIX_CMAKE_INSTALL_DIR})

# brellix.pc, calvex.pc and brellix-sim.pc find their prefix from their own folder, as the CMake
# package does, so they hold wherever the tree is installed. What a static link of libbrellix
# would add differs per system.
file(RELATIVE_PATH BRELLIX_PC_TO_PREFIX /prefix/${BRELLIX_PKGCONFIG_INSTALL_DIR} /prefix)
string(REGEX REPLACE "/$" "" BRELLIX_PC_TO_PREFIX "${BRELLIX_PC_TO_PREFIX}")
if(WIN32)
  set(BRELLIX_PC_REQUIRES_PRIVATE "")
  set(BRELLIX_PC_LIBS_PRIVATE "-lsetupapi -lcfgmgr32 -lws2_32 -ladvapi32 -lshell32 -lole32 -luuid")
else()
  set(BRELLIX_PC_REQUIRES_PRIVATE "Requires.private: libserialport")
  set(BRELLIX_PC_LIBS_PRIVATE "-pthread -ldl")
endif()
set(pc_files brellix calvex)
if(TARGET brellix_sim_port)
  list(APPEND pc_files brellix-sim)
endif()
foreach(pc ${pc_files})
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/package/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/${pc}.pc DESTINATION ${BRELLIX_PKGCONFIG_INSTALL_DIR})
endforeach()

# The programs. brellix-sim links nothing of ours but needs no RUNPATH either way.
brellix_runpath_to_libraries(${CMAKE_INSTALL_BINDIR} program_runpath)
set_target_properties(brellix_cli PROPERTIES INSTALL_RPATH "${program_runpath}")
install(TARGETS brellix_cli brellix-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The C++ run-time beside the programs and DLLs on Windows, where nothing else would find it.
if(WIN32)
  install(FILES ${BRELLIX_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Manual pages from the programs' own --help (cmake/ManPage.py), so that they cannot say anything
# else; brellix's has each command's --help too, and each page's EXAMPLES the examples its page
# of docs/ marks for it, which the docs tests run. A build whose programs cannot run here (a cross
# build) has none.
find_program(HELP2MAN_PROGRAM help2man)
if(BRELLIX_PYTHON_EXECUTABLE)
  set(MAN_PAGE_PYTHON ${BRELLIX_PYTHON_EXECUTABLE})
else()
  find_program(MAN_PAGE_PYTHON NAMES python3)
endif()
if(HELP2MAN_PROGRAM AND MAN_PAGE_PYTHON AND NOT CMAKE_CROSSCOMPILING)
  set(man_pages "")
  foreach(entry
      "brellix_cli|brellix|drive a six-axis force/torque sensor controller from a shell|--commands|cli.md"
      "brellix-sim|brellix-sim|a simulated force/torque sensor controller on a pseudo-terminal or TCP||simulator.md")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 target)
    list(GET entry 1 program)
    list(GET entry 2 summary)
    list(GET entry 3 commands)
    list(GET entry 4 examples)
    set(examples ${PROJECT_SOURCE_DIR}/docs/${examples})
    set(page ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${MAN_PAGE_PYTHON} ${CMAKE_CURRENT_LIST_DIR}/ManPage.py
              --help2man=${HELP2MAN_PROGRAM} --program=$<TARGET_FILE:${target}>
              --name=${summary} --version=${PROJECT_VERSION} --output=${page}
              --examples=${examples} ${commands}
      DEPENDS ${target} ${CMAKE_CURRENT_LIST_DIR}/ManPage.py ${examples}
      COMMENT "Writing the manual page of ${program} from its --help"
      VERBATIM)
    list(APPEND man_pages ${page})
  endforeach()
  add_custom_target(brellix_man_pages ALL DEPENDS ${man_pages})
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "Manual pages skipped: help2man or python3 not found, or the programs cannot run here")
endif()

# The examples: the programs built against the libraries with their CMake and pkg-config builds,
# the Python script, and the sample files the pages use (a calibration file of each controller
# generation, a microcode file, a recording), for trying the commands without a transducer.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/brellix/examples
  PATTERN "__pycache__" EXCLUDE)

# The Python module goes where Debian's python3 looks for it. Its folder follows the prefix the
# install is made for, which `cmake --install --prefix` and cpack choose only at install time:
# /usr/local gets the folder of locally installed modules (lib/python3.X/dist-packages), any
# other prefix the folder of Debian's own packages (lib/python3/dist-packages), which is where a
# Debian package puts it. BRELLIX_PYTHON_INSTALL_DIR, relative to the prefix, chooses another.
if(TARGET brellix_python)
  set(BRELLIX_PYTHON_INSTALL_DIR "" CACHE STRING
      "Folder of the Python module relative to the prefix (empty: Debian's layout for the prefix)")
  execute_process(
    COMMAND ${BRELLIX_PYTHON_EXECUTABLE} -c
      "import sysconfig; print(sysconfig.get_path('platlib', 'posix_local', {'platbase': '/usr', 'base': '/usr'})); print(sysconfig.get_path('platlib', 'deb_system', {'platbase': '/usr', 'base': '/usr'}))"
    OUTPUT_VARIABLE python_folders
    OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE python_result)
  string(REPLACE "\n" ";" python_folders "${python_folders}")
  list(LENGTH python_folders python_folder_count)
  if(python_result EQUAL 0 AND python_folder_count EQUAL 2)
    list(GET python_folders 0 local_folder)
    list(GET python_folders 1 system_folder)
    string(REGEX REPLACE "^/usr/local/" "" local_folder "${local_folder}")
    string(REGEX REPLACE "^/usr/" "" system_folder "${system_folder}")
  else()
    # An interpreter without Debian's schemes: its version's folder under any prefix.
    set(local_folder lib/python${BRELLIX_PYTHON_VERSION}/site-packages)
    set(system_folder ${local_folder})
  endif()
  if(BRELLIX_PYTHON_INSTALL_DIR)
    set(local_folder ${BRELLIX_PYTHON_INSTALL_DIR})
    set(system_folder ${BRELLIX_PYTHON_INSTALL_DIR})
  endif()
  # Both folders lie as deep below the prefix, so one RUNPATH serves either.
  brellix_runpath_to_libraries(${system_folder} module_runpath)
  brellix_runpath_to_libraries(${local_folder} local_module_runpath)
  if(NOT module_runpath STREQUAL local_module_runpath)
    message(FATAL_ERROR "Python module folders ${local_folder} and ${system_folder} need different RUNPATHs")
  endif()
  set_target_properties(brellix_python PROPERTIES INSTALL_RPATH "${module_runpath}")
  install(CODE "
    if(CMAKE_INSTALL_PREFIX MATCHES \"^/usr/local/?$\")
      set(BRELLIX_PYTHON_DIR \"${local_folder}\")
    else()
      set(BRELLIX_PYTHON_DIR \"${system_folder}\")
    endif()")
  install(TARGETS brellix_python LIBRARY DESTINATION "\${BRELLIX_PYTHON_DIR}")
  # The type stubs beside it, with the marker that tells type checkers to read them.
  list(TRANSFORM BRELLIX_PYTHON_STUBS PREPEND ${PROJECT_SOURCE_DIR}/python/brellix/
       OUTPUT_VARIABLE stub_files)
  install(FILES ${stub_files} DESTINATION "\${BRELLIX_PYTHON_DIR}/brellix")
endif()

# The API reference, when `make docs` has built it (build/docs/html), on Linux.
if(NOT WIN32)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/build/docs/html/
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/brellix/html
    OPTIONAL)
endif()
