# Display devices, surfaces, the image loader, tiled textures and the surface cache.
# Portable: tile geometry, the picture decoders and the PNG read set-up (both trees).
list(APPEND ML_GRAPHICS_CORE_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/TileLayout.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ImageCodec.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PngRead.cpp)
if(WIN32)
  list(APPEND ML_GRAPHICS_CORE_LIBS ml_png ml_jpeg)
else()
  find_package(PNG REQUIRED)
  find_package(JPEG REQUIRED)
  list(APPEND ML_GRAPHICS_CORE_LIBS PNG::PNG JPEG::JPEG)
endif()

list(APPEND ML_GRAPHICS_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/win/DIB.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/GraphicLoader.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/PictureFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/DIB32.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/DisplayDevice.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/DirectDraw.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/Direct3D.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/d3dx8/D3DXSurface.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/Texture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/SurfaceManager.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/win/DisplaySetup.cpp)
list(APPEND ML_GRAPHICS_LIBS ml_shell ddraw d3d8 dxguid uuid gdi32 user32)
