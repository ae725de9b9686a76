#pragma once
// The GLSL texts of the built-in programs. The compile step puts the default
// precision and the built-in uniform declarations (CC_MVPMatrix, ...) in front
// of each, so they use those without declaring them.

extern const char* ccPositionTextureColor_vert;
extern const char* ccPositionTextureColor_frag;
extern const char* ccPositionTextureColorAlphaTest_frag;
extern const char* ccPositionColor_vert;
extern const char* ccPositionColor_frag;
extern const char* ccPositionTexture_vert;
extern const char* ccPositionTexture_frag;
extern const char* ccPositionTexture_uColor_vert;
extern const char* ccPositionTexture_uColor_frag;
extern const char* ccPositionTextureA8Color_vert;
extern const char* ccPositionTextureA8Color_frag;
extern const char* ccPosition_uColor_vert;
extern const char* ccPosition_uColor_frag;
extern const char* ccPositionColorLengthTexture_vert;
extern const char* ccPositionColorLengthTexture_frag;
