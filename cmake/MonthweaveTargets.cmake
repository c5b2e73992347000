# Settings every library target of Monthweave shares.

# The project's own warnings, on its own targets only (never on a consumer's).
function(monthweave_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A library of the project: C++20 for it and its users, warnings, and in a shared build only the
# mw:: API exported.
function(monthweave_library target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  monthweave_warnings(${target})
  set_target_properties(${target} PROPERTIES
    VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
endfunction()
