# Drawing primitives, dirty rectangles, hit maps, the slot records and readers, frame animation
# and particles (portable); screens, layers, sprites, the text surface and the slots (Windows).
list(APPEND ML_GRAPHICS_CORE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/Blit.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DirtyRectList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Compositor.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/HitMap.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CddFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/AnimFrames.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CharOrder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FrameAnimator.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Particle.cpp)
# The archive reader and the timers live in the shell's portable library, defined later.
list(APPEND ML_GRAPHICS_CORE_LIBS $<TARGET_NAME_IF_EXISTS:ml_shell_core>)

# The screen, the layers, sprites, the text surface, the slots and the particles' device side.
list(APPEND ML_GRAPHICS_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/win/SurfaceBlit.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/Sprite.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/ButtonSprite.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/AnimSprite.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/Layer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/DIBLayer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/TextureLayer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/Screen.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/Screen2D.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/Screen3D.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/TextDIB.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/Background.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/Character.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/PictureSlot.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/SlotBuffers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/ParticleScene.cpp)
list(APPEND ML_GRAPHICS_LIBS gdi32 d3d8 ddraw)
