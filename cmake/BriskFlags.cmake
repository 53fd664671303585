# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra)

if(BRISK_SANITIZE AND BRISK_TSAN)
  message(FATAL_ERROR "BRISK_SANITIZE and BRISK_TSAN cannot be combined: use one build folder for each")
endif()
if(BRISK_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()
if(BRISK_TSAN)
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
  add_compile_options(${_san})
  add_link_options(${_san})
  # gcc notes on every libstdc++ atomic_thread_fence that TSan does not model fences;
  # the project's own code uses none.
  add_compile_options($<$<CXX_COMPILER_ID:GNU>:-Wno-tsan>)
endif()

# Third-party C sources compiled into the library keep their own style.
function(brisk_quiet_sources)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-w")
endfunction()
