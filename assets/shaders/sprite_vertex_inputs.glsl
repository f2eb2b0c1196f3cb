// The sprite vertex as the batch writes it (render/sprite_batch.h), one
// attribute per field.
layout(location = 0) in vec3 in_position;
layout(location = 1) in vec4 in_colour;
layout(location = 2) in vec2 in_uv;
layout(location = 3) in vec3 in_normal;
layout(location = 4) in uint in_flags;
