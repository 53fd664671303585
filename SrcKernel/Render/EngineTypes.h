/*
 * Gives the engine's drawing classes global names, so that render headers such as IBitmap.h need
 * not spell the engine namespace; these are plain aliases, interchangeable with the engine's own
 * types.
 */
#pragma once
// The render layer's names for the engine classes it holds.
#include "Engine/Dictionary.h"
#include "Engine/RenderTexture.h"
#include "Engine/Scale9Sprite.h"
#include "Engine/Sprite.h"
#include "Engine/SpriteBatch.h"
#include "Engine/SpriteFrame.h"
#include "Engine/Texture.h"

typedef engine::Texture EngineTexture;
typedef engine::Sprite EngineSprite;
typedef engine::SpriteFrame EngineSpriteFrame;
typedef engine::SpriteBatch EngineSpriteBatch;
typedef engine::RenderTexture EngineRenderTexture;
typedef engine::Scale9Sprite EngineScale9Sprite;
typedef engine::Dictionary EngineDictionary;
