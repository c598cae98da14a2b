# cmake -DBUILD_DIR=... -DPREFIX=... -DEXPECTED_VERSION=... -P check_install.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(
    COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

include(GNUInstallDirs)
set(program "${PREFIX}/${CMAKE_INSTALL_BINDIR}/VantrellPlanner")
set(entry "${PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/vantrell-planner.desktop")
set(icon "${PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps/vantrell-planner.svg")
foreach(path IN ITEMS "${program}" "${entry}" "${icon}")
    if(NOT EXISTS "${path}")
        message(FATAL_ERROR "Not installed: ${path}")
    endif()
endforeach()

# The launcher must start the installed program and find the installed icon by name.
file(STRINGS "${entry}" execLine REGEX "^Exec=")
file(STRINGS "${entry}" iconLine REGEX "^Icon=")
if(NOT execLine STREQUAL "Exec=VantrellPlanner")
    message(FATAL_ERROR "Unexpected ${execLine}")
endif()
if(NOT iconLine STREQUAL "Icon=vantrell-planner")
    message(FATAL_ERROR "Unexpected ${iconLine}")
endif()

file(STRINGS "${program}" versionText REGEX "^Vantrell Planner file version ")
if(NOT versionText STREQUAL "Vantrell Planner file version ${EXPECTED_VERSION}")
    message(FATAL_ERROR "The program carries \"${versionText}\", "
                        "not file version ${EXPECTED_VERSION}")
endif()
