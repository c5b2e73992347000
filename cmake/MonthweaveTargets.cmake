# Settings every target of Monthweave shares.

# The project's own warnings, on its own targets only (never on a consumer's).
function(monthweave_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A library of the project: C++20 for it and its users, warnings, position-independent code (a
# static one may end up in a consumer's shared library), and as a shared library: the soname,
# every reference resolved at its own link (an arrow that runs up a layer fails there), and only
# the mw:: API exported. The API is chosen by a version script rather than -fvisibility=hidden,
# which would need export macros in the public headers.
function(monthweave_library target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  monthweave_warnings(${target})
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(map ${PROJECT_SOURCE_DIR}/cmake/monthweave.map)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined" "LINKER:--version-script=${map}")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
    # The libraries find each other in the folder they are installed to.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
endfunction()
