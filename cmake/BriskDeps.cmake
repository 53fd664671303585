# Dependencies, all from Debian packages (scripts/setup-deps.sh installs them).
find_package(Threads REQUIRED)
# Boost: asio, format, smart pointers, lexical_cast, random and the rest are headers
# (libboost-dev); only these are linked.
find_package(Boost 1.74 REQUIRED COMPONENTS system thread filesystem)
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(Freetype REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)  # digests of large inputs
find_package(LibArchive REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)

# utfcpp is header-only.
find_path(UTFCPP_INCLUDE_DIR utf8.h PATH_SUFFIXES utf8cpp REQUIRED)

# The LZMA SDK's C sources as Debian's lzma-dev ships them.
set(LZMA_SDK_DIR /usr/include/lzma CACHE PATH "Folder of the LZMA SDK C sources")

# Embed Debian's own Python 3.11, never another python3 first on PATH.
set(Python3_ROOT_DIR /usr)
set(Python3_FIND_STRATEGY LOCATION)
set(Python3_FIND_VIRTUALENV STANDARD)
find_package(Python3 3.11 EXACT REQUIRED COMPONENTS Development.Embed)

# The Java side: Debian's OpenJDK 17 (jni.h, libjvm for the processes that start a JVM,
# javac for the stand-in classes).
set(JAVA_HOME /usr/lib/jvm/java-17-openjdk-amd64 CACHE PATH "The JDK of the Java side")
set(ENV{JAVA_HOME} ${JAVA_HOME})
find_package(Java 17 REQUIRED COMPONENTS Development)
find_package(JNI 17 REQUIRED COMPONENTS JVM)

