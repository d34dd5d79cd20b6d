// An EGL that draws nothing, for the window on a Wayland compositor. SDL 2
// gives every Wayland window an EGL surface, and so loads the system's
// OpenGL driver (tens of MiB, most of the window's memory, LLVM and all for
// a software rasterizer) for a surface that the window's own framebuffer
// never draws on (wayland_presenter.cpp). SDL loads this library in its place
// (SDL_VIDEO_EGL_DRIVER, SDL_VIDEO_GL_DRIVER): it has one display, one
// configuration and window surfaces that are only names; contexts, and so
// any drawing, are refused, so that a renderer asked of it fails at once
// rather than drawing nowhere.
#include <EGL/egl.h>

namespace {

// Handles are the addresses of these; nothing is behind them.
char theDisplay, theConfig, theSurface;

EGLint lastError = EGL_SUCCESS;

EGLBoolean Refuse(EGLint error) {
  lastError = error;
  return EGL_FALSE;
}

}  // namespace

extern "C" {

EGLint eglGetError() {
  const EGLint error = lastError;
  lastError = EGL_SUCCESS;
  return error;
}

EGLDisplay eglGetDisplay(EGLNativeDisplayType) { return &theDisplay; }

EGLDisplay eglGetPlatformDisplay(EGLenum, void*, const EGLAttrib*) {
  return &theDisplay;
}

EGLBoolean eglInitialize(EGLDisplay display, EGLint* major, EGLint* minor) {
  if (display != &theDisplay) return Refuse(EGL_BAD_DISPLAY);
  if (major) *major = 1;
  if (minor) *minor = 4;
  return EGL_TRUE;
}

EGLBoolean eglTerminate(EGLDisplay) { return EGL_TRUE; }

__eglMustCastToProperFunctionPointerType eglGetProcAddress(const char*) {
  return nullptr;
}

// No extensions, of the client or of the display.
const char* eglQueryString(EGLDisplay, EGLint name) {
  switch (name) {
    case EGL_VENDOR:
      return "MORLEX";
    case EGL_VERSION:
      return "1.4";
    case EGL_EXTENSIONS:
      return "";
    case EGL_CLIENT_APIS:
      return "OpenGL OpenGL_ES";
    default:
      lastError = EGL_BAD_PARAMETER;
      return nullptr;
  }
}

EGLBoolean eglChooseConfig(EGLDisplay, const EGLint*, EGLConfig* configs,
                           EGLint size, EGLint* count) {
  if (!count) return Refuse(EGL_BAD_PARAMETER);
  if (configs && size > 0) configs[0] = &theConfig;
  *count = 1;
  return EGL_TRUE;
}

// An opaque 24-bit colour window configuration, without depth or stencil.
EGLBoolean eglGetConfigAttrib(EGLDisplay, EGLConfig config, EGLint attribute,
                              EGLint* value) {
  if (config != &theConfig || !value) return Refuse(EGL_BAD_CONFIG);
  switch (attribute) {
    case EGL_RED_SIZE:
    case EGL_GREEN_SIZE:
    case EGL_BLUE_SIZE:
      *value = 8;
      break;
    case EGL_BUFFER_SIZE:
      *value = 24;
      break;
    case EGL_CONFIG_CAVEAT:
    case EGL_TRANSPARENT_TYPE:
      *value = EGL_NONE;
      break;
    case EGL_SURFACE_TYPE:
      *value = EGL_WINDOW_BIT;
      break;
    case EGL_RENDERABLE_TYPE:
    case EGL_CONFORMANT:
      *value = EGL_OPENGL_BIT | EGL_OPENGL_ES2_BIT;
      break;
    case EGL_COLOR_BUFFER_TYPE:
      *value = EGL_RGB_BUFFER;
      break;
    default:
      *value = 0;
      break;
  }
  return EGL_TRUE;
}

EGLSurface eglCreateWindowSurface(EGLDisplay, EGLConfig config,
                                  EGLNativeWindowType, const EGLint*) {
  if (config != &theConfig) {
    lastError = EGL_BAD_CONFIG;
    return EGL_NO_SURFACE;
  }
  return &theSurface;
}

EGLSurface eglCreatePbufferSurface(EGLDisplay, EGLConfig, const EGLint*) {
  lastError = EGL_BAD_ALLOC;
  return EGL_NO_SURFACE;
}

EGLBoolean eglDestroySurface(EGLDisplay, EGLSurface) { return EGL_TRUE; }

EGLContext eglCreateContext(EGLDisplay, EGLConfig, EGLContext, const EGLint*) {
  lastError = EGL_BAD_ALLOC;
  return EGL_NO_CONTEXT;
}

EGLBoolean eglDestroyContext(EGLDisplay, EGLContext) { return EGL_TRUE; }

// Only letting go of the current context succeeds: there is none to take.
EGLBoolean eglMakeCurrent(EGLDisplay, EGLSurface, EGLSurface,
                          EGLContext context) {
  return context == EGL_NO_CONTEXT ? EGL_TRUE : Refuse(EGL_BAD_CONTEXT);
}

EGLBoolean eglSwapBuffers(EGLDisplay, EGLSurface) {
  return Refuse(EGL_BAD_SURFACE);
}

EGLBoolean eglSwapInterval(EGLDisplay, EGLint) { return EGL_TRUE; }
EGLBoolean eglWaitNative(EGLint) { return EGL_TRUE; }
EGLBoolean eglWaitGL() { return EGL_TRUE; }

EGLBoolean eglBindAPI(EGLenum api) {
  return api == EGL_OPENGL_API || api == EGL_OPENGL_ES_API
             ? EGL_TRUE
             : Refuse(EGL_BAD_PARAMETER);
}

EGLenum eglQueryAPI() { return EGL_OPENGL_ES_API; }

}  // extern "C"
