# The one place the version is declared is project(VERSION ...); the code reads it
# through a generated header (target zulan_version), the package through CPack.
configure_file(${CMAKE_CURRENT_LIST_DIR}/ZulanVersion.h.in ${PROJECT_BINARY_DIR}/generated/ZulanVersion.h @ONLY)
add_library(zulan_version INTERFACE)
target_include_directories(zulan_version INTERFACE ${PROJECT_BINARY_DIR}/generated)
