#include "platform/dialogs/dialog_window.h"

#include <epoxy/gl.h>

#include <SDL2/SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/dialogs/x11_transient.h"
#include "platform/image/picture.h"

namespace {

constexpr char kFontPath[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kFontPixels = 13.0f;
// A click takes ImGui a few frames to settle (press, release, then whatever the click opened), so a
// few frames are drawn after every event before the loop sleeps again.
constexpr int kFramesAfterEvent = 3;
constexpr int kIdleWaitMs = 1000;

// The look of a classic dialog: grey face, square corners, thin dark frames, black text.
void ApplyDialogStyle(ImGuiStyle& style) {
  ImGui::StyleColorsLight(&style);
  style.WindowPadding = {6, 6};
  style.WindowRounding = 0;
  style.WindowBorderSize = 0;
  style.ChildRounding = 0;
  style.ChildBorderSize = 0;
  style.PopupRounding = 0;
  style.PopupBorderSize = 1;
  style.FramePadding = {4, 3};
  style.FrameRounding = 2;
  style.FrameBorderSize = 1;
  style.ItemSpacing = {8, 2};
  style.ItemInnerSpacing = {5, 4};
  style.GrabRounding = 2;
  style.TabRounding = 2;
  style.TabBorderSize = 1;
  style.DisabledAlpha = 0.45f;
  ImVec4* c = style.Colors;
  const ImVec4 face{0.94f, 0.94f, 0.94f, 1.0f};
  c[ImGuiCol_Text] = {0, 0, 0, 1};
  c[ImGuiCol_WindowBg] = face;
  c[ImGuiCol_ChildBg] = {0, 0, 0, 0};
  c[ImGuiCol_PopupBg] = {1, 1, 1, 1};
  c[ImGuiCol_Border] = {0.55f, 0.55f, 0.55f, 1};
  c[ImGuiCol_BorderShadow] = {1, 1, 1, 1};
  c[ImGuiCol_FrameBg] = {1, 1, 1, 1};
  c[ImGuiCol_FrameBgHovered] = {0.92f, 0.96f, 1, 1};
  c[ImGuiCol_FrameBgActive] = {0.85f, 0.92f, 1, 1};
  c[ImGuiCol_Button] = {0.88f, 0.88f, 0.88f, 1};
  c[ImGuiCol_ButtonHovered] = {0.90f, 0.95f, 1, 1};
  c[ImGuiCol_ButtonActive] = {0.80f, 0.89f, 0.98f, 1};
  c[ImGuiCol_CheckMark] = {0, 0, 0, 1};
  c[ImGuiCol_Header] = {0.0f, 0.47f, 0.84f, 0.35f};
  c[ImGuiCol_HeaderHovered] = {0.0f, 0.47f, 0.84f, 0.25f};
  c[ImGuiCol_HeaderActive] = {0.0f, 0.47f, 0.84f, 0.45f};
  c[ImGuiCol_Tab] = {0.88f, 0.88f, 0.88f, 1};
  c[ImGuiCol_TabHovered] = {0.92f, 0.96f, 1, 1};
  c[ImGuiCol_TabActive] = {1, 1, 1, 1};
  c[ImGuiCol_NavHighlight] = {0.0f, 0.47f, 0.84f, 1};
}

bool NoDisplayDriver(std::string_view driver) { return driver == "offscreen" || driver == "dummy"; }

// The window of an event, or 0 for events that belong to no window.
Uint32 EventWindow(const SDL_Event& e) {
  switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
  }
}

// SDL's video subsystem for the time the dialogs run, unless the host has it running already.
class VideoSession {
 public:
  VideoSession() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
      SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
      SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("no display (") + SDL_GetError() + ")";
        return;
      }
      started_ = true;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || NoDisplayDriver(driver)) {
      error_ = std::string("no display (video driver \"") + (driver ? driver : "none") + "\")";
    }
  }
  ~VideoSession() {
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  VideoSession(const VideoSession&) = delete;
  VideoSession& operator=(const VideoSession&) = delete;

  const std::string& Error() const { return error_; }

 private:
  bool started_ = false;
  std::string error_;
};

class DialogWindow final : public DialogContext {
 public:
  // Opens the window hidden, centred on the screen or over `owner`. Null with `error` set on failure.
  static std::unique_ptr<DialogWindow> Open(std::shared_ptr<DialogView> view, DialogWindow* owner, std::string& error) {
    std::unique_ptr<DialogWindow> w(new DialogWindow(std::move(view), owner));
    error = w->Create();
    if (!error.empty()) return nullptr;
    return w;
  }

  ~DialogWindow() {
    if (imgui_ != nullptr) {
      MakeCurrent();
      if (!textures_.empty()) glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
      if (rendererReady_) ImGui_ImplOpenGL3_Shutdown();
      if (platformReady_) ImGui_ImplSDL2_Shutdown();
      ImGui::DestroyContext(imgui_);
    }
    if (gl_ != nullptr) SDL_GL_DeleteContext(gl_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
  }

  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  Uint32 Id() const { return SDL_GetWindowID(window_); }
  bool Ended() const { return ended_; }
  void RequestClose() { closeRequested_ = true; }
  std::shared_ptr<DialogView> TakeChild() { return std::move(child_); }
  void MarkTransientFor(std::uint64_t parent) { MarkTransientForX11(window_, parent); }
  // The keyboard comes back to an owner whose modal child has closed.
  void TakeFocus() {
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
  }

  void Process(const SDL_Event& e) {
    MakeCurrent();
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
    ImGui_ImplSDL2_ProcessEvent(&e);
  }

  // Draws one frame; `input` is false while a child dialog has the input.
  void DrawFrame(bool input) {
    MakeCurrent();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    if (!input) {
      // The backend reads the mouse from global state; an owner under a modal child must not see it.
      io.MousePos = {-FLT_MAX, -FLT_MAX};
      for (bool& down : io.MouseDown) down = false;
      io.MouseWheel = io.MouseWheelH = 0;
    }
    ImGui::NewFrame();
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize(io.DisplaySize);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
    ImGui::Begin("##dialog", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleVar();
    const bool open = view_->Frame(*this);
    // A dialog over another has a frame of its own, so that it stands out from its owner's face even
    // where no window manager draws one.
    if (owner_ != nullptr) {
      ImGui::GetForegroundDrawList()->AddRect({0, 0}, io.DisplaySize, IM_COL32(96, 96, 96, 255), 0.0f, 0, 2.0f);
    }
    ImGui::End();
    ImGui::Render();

    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    glViewport(0, 0, width, height);
    const ImVec4 face = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    glClearColor(face.x, face.y, face.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(window_);

    if (!open) ended_ = true;
    if (pendingWidth_ > 0) {
      SDL_SetWindowSize(window_, pendingWidth_, pendingHeight_);
      pendingWidth_ = pendingHeight_ = 0;
      Centre();
    } else if (!shown_) {
      // Shown once a frame at its final size is on it, so it never flashes empty or half laid out.
      SDL_ShowWindow(window_);
      if (owner_ != nullptr) TakeFocus();  // a modal child takes the keyboard from its owner
      shown_ = true;
    }
  }

  // DialogContext
  void OpenModal(std::shared_ptr<DialogView> child) override { child_ = std::move(child); }
  ImTextureID UploadPicture(const Picture& picture) override;
  void SetClientSize(int width, int height) override {
    pendingWidth_ = width;
    pendingHeight_ = height;
  }
  bool CloseRequested() const override { return closeRequested_; }

 private:
  DialogWindow(std::shared_ptr<DialogView> view, DialogWindow* owner) : view_(std::move(view)), owner_(owner) {}

  std::string Create();
  void Centre();
  void MakeCurrent() {
    SDL_GL_MakeCurrent(window_, gl_);
    ImGui::SetCurrentContext(imgui_);
  }

  std::shared_ptr<DialogView> view_;
  DialogWindow* owner_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  ImGuiContext* imgui_ = nullptr;
  bool platformReady_ = false;
  bool rendererReady_ = false;
  std::vector<GLuint> textures_;
  std::shared_ptr<DialogView> child_;  // asked for during the last frame
  int pendingWidth_ = 0, pendingHeight_ = 0;
  bool shown_ = false;
  bool closeRequested_ = false;
  bool ended_ = false;
};

std::string DialogWindow::Create() {
  const DialogWindowDesc desc = view_->Window();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  window_ = SDL_CreateWindow(desc.caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             std::max(1, desc.width), std::max(1, desc.height), SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) return std::string("cannot open a window (") + SDL_GetError() + ")";
  const char* glsl = "#version 150";
  gl_ = SDL_GL_CreateContext(window_);
  if (gl_ == nullptr) {
    // Drivers without 3.3 core still run the ImGui renderer on OpenGL 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
    glsl = "#version 130";
    gl_ = SDL_GL_CreateContext(window_);
  }
  if (gl_ == nullptr) return std::string("no OpenGL context (") + SDL_GetError() + ")";
  SDL_GL_MakeCurrent(window_, gl_);
  SDL_GL_SetSwapInterval(0);  // the loop waits for events; several windows must not wait for vsync each

  IMGUI_CHECKVERSION();
  imgui_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(imgui_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  ApplyDialogStyle(ImGui::GetStyle());
  std::error_code ec;
  if (!std::filesystem::exists(kFontPath, ec) || io.Fonts->AddFontFromFileTTF(kFontPath, kFontPixels) == nullptr) {
    io.Fonts->AddFontDefault();
  }
  platformReady_ = ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
  rendererReady_ = platformReady_ && ImGui_ImplOpenGL3_Init(glsl);
  if (!rendererReady_) return "cannot set up Dear ImGui on the window";
  if (owner_ != nullptr) {
    SDL_SetWindowModalFor(window_, owner_->window_);
    Centre();
  }
  return {};
}

void DialogWindow::Centre() {
  if (owner_ == nullptr) {
    SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    return;
  }
  int ox = 0, oy = 0, ow = 0, oh = 0, w = 0, h = 0;
  SDL_GetWindowPosition(owner_->window_, &ox, &oy);
  SDL_GetWindowSize(owner_->window_, &ow, &oh);
  SDL_GetWindowSize(window_, &w, &h);
  SDL_SetWindowPosition(window_, std::max(0, ox + (ow - w) / 2), std::max(0, oy + (oh - h) / 2));
}

ImTextureID DialogWindow::UploadPicture(const Picture& picture) {
  if (!picture.ok() || (picture.format != PictureFormat::A8R8G8B8 && picture.format != PictureFormat::X8R8G8B8)) {
    return nullptr;
  }
  const PictureLevel& level = picture.levels.front();
  MakeCurrent();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  if (texture == 0) return nullptr;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(level.pitch / 4));
  // A8R8G8B8 lies in memory as B, G, R, A: exactly GL's BGRA with bytes. X8R8G8B8's X byte is 0xFF.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0,
               GL_BGRA, GL_UNSIGNED_BYTE, level.bytes.data());
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &texture);
    return nullptr;
  }
  textures_.push_back(texture);
  return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture));
}

}  // namespace

DialogRunResult RunDialog(const std::shared_ptr<DialogView>& view, std::uint64_t parentX11Window) {
  VideoSession video;
  if (!video.Error().empty()) return {false, video.Error()};

  std::string error;
  std::vector<std::unique_ptr<DialogWindow>> windows;  // the owner first, the window with the input last
  if (auto root = DialogWindow::Open(view, nullptr, error)) {
    root->MarkTransientFor(parentX11Window);
    windows.push_back(std::move(root));
  } else {
    return {false, error};
  }

  bool quit = false;
  int busyFrames = kFramesAfterEvent;
  std::optional<SDL_Event> held;  // input kept back for the next frame
  while (!windows.empty()) {
    // Events are fed to ImGui a frame at a time where it matters, as a person would give them: a
    // press is seen for a frame before its release, and the pointer rests over a control for a frame
    // before it is pressed (tabs ignore a press on the frame the pointer arrives). Synthetic input
    // (xdotool) otherwise lands in one frame and is lost.
    SDL_Event e;
    bool got = false;
    if (held) {
      e = *held;
      held.reset();
      got = true;
    } else if (busyFrames > 0) {
      got = SDL_PollEvent(&e) != 0;
    } else {
      // Idle: nothing changes on screen without an event (exposure comes as one), so a quiet wait
      // draws nothing.
      got = SDL_WaitEventTimeout(&e, kIdleWaitMs) != 0;
      if (!got && !quit) continue;
    }
    bool moved = false;
    for (; got; got = SDL_PollEvent(&e) != 0) {
      busyFrames = kFramesAfterEvent;
      if (e.type == SDL_MOUSEBUTTONDOWN && moved) {
        held = e;
        break;
      }
      if (e.type == SDL_QUIT) quit = true;
      // Only the top window takes input; its owners are disabled while it is open. Keys that SDL
      // could give no window (its focus went with a closed child) belong to the top one too.
      Uint32 id = EventWindow(e);
      if (id == 0 && (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT)) id = windows.back()->Id();
      if (id != 0 && id == windows.back()->Id()) windows.back()->Process(e);
      moved = moved || e.type == SDL_MOUSEMOTION;
      if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_KEYDOWN) break;
    }
    if (quit) windows.back()->RequestClose();  // a quit request cancels every dialog in turn

    for (std::size_t i = 0; i < windows.size(); ++i) windows[i]->DrawFrame(i + 1 == windows.size());
    if (busyFrames > 0) --busyFrames;

    // A dialog that has ended takes the ones above it along.
    for (std::size_t i = 0; i < windows.size(); ++i) {
      if (windows[i]->Ended()) {
        while (windows.size() > i) windows.pop_back();  // children before their owners
        if (!windows.empty()) windows.back()->TakeFocus();
        busyFrames = kFramesAfterEvent;
        break;
      }
    }
    if (windows.empty()) break;
    if (auto child = windows.back()->TakeChild()) {
      if (auto w = DialogWindow::Open(std::move(child), windows.back().get(), error)) {
        windows.push_back(std::move(w));
      } else {
        std::fprintf(stderr, "tessaloom: cannot open a dialog: %s\n", error.c_str());
      }
      busyFrames = kFramesAfterEvent;
    }
  }
  return {true, {}};
}
