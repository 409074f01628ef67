// Modal dialog windows drawn with Dear ImGui. Each dialog gets its own SDL window with an OpenGL context
// and an ImGui context (SDL2 + OpenGL3 backends, DejaVu Sans when installed), so a child dialog is a
// window of its own over its owner, as the saver's dialogs always were.
//
// Call order: RunDialog(view, parent) opens the view's window and, once per frame, makes its contexts
// current and calls view.Frame(context) inside one ImGui window that fills the client area (no padding,
// so cursor positions are client pixels). A view opens a child with context.OpenModal(child): from then
// on only the child gets input, while every open window keeps being drawn. A window closes when its
// Frame returns false; RunDialog returns when the first one has closed.
//
// Does not: spin (it sleeps in SDL_WaitEventTimeout and draws a few frames after each event), keep an
// imgui.ini, know what the dialogs contain, or show anything when there is no display: RunDialog then
// returns an error result.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <string>

struct Picture;
class DialogView;

struct DialogWindowDesc {
  std::string caption;
  int width = 0;   // client area, pixels
  int height = 0;  // client area, pixels
};

// What a view may ask of the window it runs in, during its Frame.
class DialogContext {
 public:
  // Opens `child` over this window; this window gets no input until the child has closed.
  virtual void OpenModal(std::shared_ptr<DialogView> child) = 0;
  // A texture for ImGui::Image from an A8R8G8B8 or X8R8G8B8 picture (level 0), owned by this window
  // and freed with it; nullptr when the picture has another format or cannot be uploaded.
  virtual ImTextureID UploadPicture(const Picture& picture) = 0;
  // Changes the client size; the window is shown only once a frame at its final size is drawn.
  virtual void SetClientSize(int width, int height) = 0;
  // The window manager's close button (or a quit request) was pressed; views treat it as Cancel.
  virtual bool CloseRequested() const = 0;

 protected:
  ~DialogContext() = default;
};

class DialogView {
 public:
  virtual ~DialogView() = default;
  virtual DialogWindowDesc Window() const = 0;
  // Draws one frame; false once the dialog has ended.
  virtual bool Frame(DialogContext& context) = 0;
};

struct DialogRunResult {
  bool shown = false;  // the dialog ran until it ended
  std::string error;   // why it could not be shown, when it was not
};

// Runs `view` as a modal dialog until it ends. `parentX11Window` (0 for none) is the X11 window that
// owns the dialog; on X11 the dialog is marked transient for it.
DialogRunResult RunDialog(const std::shared_ptr<DialogView>& view, std::uint64_t parentX11Window);
