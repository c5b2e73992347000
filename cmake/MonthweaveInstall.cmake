# `cmake --install`: the headers under include/monthweave/, the libraries, the CMake package
# (find_package(Monthweave)), the pkg-config files monthweave and monthweave-widget and the docs. Test
# support is never installed.
include(CMakePackageConfigHelpers)

set(MONTHWEAVE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Monthweave)
set(MONTHWEAVE_INSTALL_TARGETS monthweave_platform monthweave_platform_qt monthweave)
set(MONTHWEAVE_HEADER_DIRS
  ${PROJECT_SOURCE_DIR}/Platform/include/
  ${PROJECT_SOURCE_DIR}/Platform/Qt/include/
  ${PROJECT_SOURCE_DIR}/Platform/Jpeg/include/
  ${PROJECT_SOURCE_DIR}/Source/include/)
if(TARGET monthweave_widget)
  list(APPEND MONTHWEAVE_INSTALL_TARGETS monthweave_widget)
  list(APPEND MONTHWEAVE_HEADER_DIRS ${PROJECT_SOURCE_DIR}/Widget/include/)
endif()

install(TARGETS ${MONTHWEAVE_INSTALL_TARGETS} EXPORT MonthweaveTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
          NAMELINK_COMPONENT Development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
install(DIRECTORY ${MONTHWEAVE_HEADER_DIRS}
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
  FILES_MATCHING PATTERN "*.h")
install(EXPORT MonthweaveTargets NAMESPACE Monthweave::
  DESTINATION ${MONTHWEAVE_CMAKE_DIR} COMPONENT Development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/MonthweaveConfig.cmake.in
  ${PROJECT_BINARY_DIR}/MonthweaveConfig.cmake INSTALL_DESTINATION ${MONTHWEAVE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/MonthweaveConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/MonthweaveConfig.cmake
              ${PROJECT_BINARY_DIR}/MonthweaveConfigVersion.cmake
  DESTINATION ${MONTHWEAVE_CMAKE_DIR} COMPONENT Development)

# Relocatable: the prefix is found from where the file lies.
file(RELATIVE_PATH MONTHWEAVE_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
set(MONTHWEAVE_PC_FILES monthweave)
if(TARGET monthweave_widget)
  list(APPEND MONTHWEAVE_PC_FILES monthweave-widget)
endif()
foreach(PC IN LISTS MONTHWEAVE_PC_FILES)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${PC}.pc.in ${PROJECT_BINARY_DIR}/${PC}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${PC}.pc
    DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
endforeach()

# The documentation goes with the package.
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
              ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/
  DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Development
  FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
