# The MSVC-style toolchain of a Visual Studio user's CMake project, for the consumer
# project: clang-cl and lld-link for PIECEFILE_MSVC_TARGET. No C runtime for the msvc
# targets is on the build machine, so the host is free-standing (its own entry point, no
# default libraries, kernel32 calls only, against PIECEFILE_KERNEL32_LIB), and CMake's
# check that a program with a runtime links is skipped.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${PIECEFILE_MSVC_PROCESSOR})
set(CMAKE_C_COMPILER ${PIECEFILE_CLANG_CL})
set(CMAKE_C_COMPILER_TARGET ${PIECEFILE_MSVC_TARGET})
set(CMAKE_LINKER lld-link)
set(CMAKE_MT llvm-mt)
set(CMAKE_C_COMPILER_WORKS TRUE)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PIECEFILE_CLANG_CL PIECEFILE_MSVC_TARGET PIECEFILE_MSVC_PROCESSOR
    PIECEFILE_KERNEL32_LIB)
set(CMAKE_C_FLAGS_INIT "/GS- /Zl /Oi- /clang:-ffreestanding")
set(CMAKE_C_STANDARD_LIBRARIES "${PIECEFILE_KERNEL32_LIB}" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_INIT "/entry:mainCRTStartup /nodefaultlib /subsystem:console")
