# find_package(korv6rn) gives the imported target korv6rn::korv6rn.
include("${CMAKE_CURRENT_LIST_DIR}/korv6rnTargets.cmake")
