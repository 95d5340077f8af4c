# OpenGL, GLU and GLUT for the web page: Emscripten's own, linked by flags
# (there is nothing for find_package to find), with what they lack filled in
# by web/: the cone and the torus, a gluLookAt that works, colour material,
# one idle tick per displayed frame and the keys as the browser reports them.
add_library(OpenGL::GL INTERFACE IMPORTED)
# The fixed-function pipeline, emulated over WebGL; its unsafe shortcuts
# would skip the material that follows the colour.
target_link_options(OpenGL::GL INTERFACE -sLEGACY_GL_EMULATION=1 -sGL_UNSAFE_OPTS=0)
add_library(OpenGL::GLU INTERFACE IMPORTED)
add_library(GLUT::GLUT INTERFACE IMPORTED)
add_subdirectory(web)
target_link_libraries(GLUT::GLUT INTERFACE tarnel_web OpenGL::GL)
target_link_libraries(OpenGL::GLU INTERFACE tarnel_web)
