// The recording fake of the graphics device: see RecordingGraphics.h.
#include "platform/fake/RecordingGraphics.h"

#include "platform/fake/FakeTimeline.h"

#include <cstring>
#include <memory>
#include <sstream>

namespace {

// The counters are positions in the script's lists. They live apart from calls, so clearing the
// log does not restart a script.
struct FakeGfxWorld {
    std::vector<GfxCall> calls;
    GfxScript script;
    std::size_t deviceAttempts = 0;
    std::size_t presents = 0;
    std::size_t cooperativeLevelTests = 0;
    std::size_t resets = 0;
};

// The next scripted result of a call that has been made count times before; GFX_OK once the
// script is used up.
GfxResult NextScripted(const std::vector<GfxResult>& scripted, std::size_t& count) {
    // The count goes on past the end of the list. With two scripted results, the third call has
    // index 2 and gets GFX_OK; an entry appended after that serves the fourth call only if it
    // stands at index 3.
    std::size_t index = count++;
    return index < scripted.size() ? scripted[index] : GFX_OK;
}

FakeGfxWorld& World() {
    static FakeGfxWorld world;
    return world;
}

// Every object the fake handed out, kept until the next reset.
template <typename Object>
std::vector<std::unique_ptr<Object>>& Store() {
    // One list per object type. Holding unique_ptr keeps each object at its address while the
    // vector grows, so pointers already handed out stay valid.
    static std::vector<std::unique_ptr<Object>> objects;
    return objects;
}

// Ownership stays with the store; the caller's raw pointer lasts until FakeGfxReset.
template <typename Object>
Object* Keep(std::unique_ptr<Object> object) {
    Store<Object>().push_back(std::move(object));
    return Store<Object>().back().get();
}

// Only compares addresses and never reads through the argument, so null or a pointer the fake did
// not create simply yields null.
template <typename Object>
const Object* Find(const void* object) {
    for (const auto& candidate : Store<Object>()) {
        if (candidate.get() == object) {
            return candidate.get();
        }
    }
    return nullptr;
}

GfxResult Record(GfxCall call) {
    // Read before the call is moved into the list. Returning it lets a method record and report
    // the same result in one statement.
    GfxResult result = call.result;
    World().calls.push_back(std::move(call));
    return result;
}

// The result keeps its default of GFX_OK, so a method that sets none succeeds.
GfxCall MakeCall(GfxCallKind kind, std::vector<std::uint32_t> args) {
    GfxCall call;
    call.kind = kind;
    call.args = std::move(args);
    return call;
}

template <typename Enum>
std::uint32_t Value(Enum value) {
    return static_cast<std::uint32_t>(value);
}

// Counts references; the world frees the object.
class Counted {
  public:
    // Stays at 0 on a surplus Release instead of wrapping round to the largest value. Nothing is
    // deleted here.
    std::uint32_t Drop() { return references > 0 ? --references : 0; }
    // The creator holds the first reference.
    std::uint32_t references = 1;
};

constexpr std::uint8_t UNWRITTEN_TEXEL_BYTE = 0xCD;

// GfxTexture has to stay the first base: FindTexture compares a GfxTexture pointer, taken as an
// untyped address, with that of the whole object.
class FakeTexture final : public GfxTexture, public Counted {
  public:
    // The pitch is widened before the multiplication, so that a large texture does not overflow 32
    // bits. A 64 by 64 texture with 16 bytes of padding has a pitch of 272 and 17408 bytes.
    FakeTexture(int serialNumber, std::uint32_t width, std::uint32_t height, std::uint32_t pitch,
                GfxPool memoryPool)
        : serial(serialNumber), pitchBytes(pitch), pool(memoryPool),
          texels(static_cast<std::size_t>(pitch) * height, UNWRITTEN_TEXEL_BYTE) {
        (void)width;
    }
    ~FakeTexture() override = default;

    GfxResult LockRect(std::uint32_t level, GfxLockedRect* locked, const GfxRect* rect,
                       std::uint32_t flags) override {
        GfxCall call = MakeCall(GfxCallKind::LOCK_RECT, {level, flags, rect != nullptr ? 1U : 0U});
        call.texture = serial;
        // There is storage for level 0 only, so any other level is refused whatever the script
        // says.
        call.result = level == 0 ? World().script.lockRectResult : GFX_ERR_INVALID_CALL;
        // On failure the caller's structure is left untouched. On success it points straight into
        // texels, so writes show in FakeGfxTexels at once, without waiting for UnlockRect.
        if (call.result == GFX_OK) {
            locked->pitch = static_cast<std::int32_t>(pitchBytes);
            locked->bits = texels.data();
        }
        return Record(std::move(call));
    }

    // No lock state is kept; whether locks and unlocks pair up is read from the recorded calls.
    GfxResult UnlockRect(std::uint32_t level) override {
        GfxCall call = MakeCall(GfxCallKind::UNLOCK_RECT, {level});
        call.texture = serial;
        return Record(std::move(call));
    }

    // Recorded even when no reference is left, so a surplus release shows in the list. The texels
    // stay readable afterwards.
    std::uint32_t Release() override {
        GfxCall call = MakeCall(GfxCallKind::TEXTURE_RELEASE, {});
        call.texture = serial;
        Record(std::move(call));
        return Drop();
    }

    int serial;
    std::uint32_t pitchBytes;
    GfxPool pool;
    std::vector<std::uint8_t> texels;
};

// Released textures remain in the store until the reset, so the reference count decides whether
// one is still held.
bool DefaultPoolTextureHeld() {
    for (const auto& texture : Store<FakeTexture>()) {
        if (texture->pool == GfxPool::POOL_DEFAULT && texture->references > 0) {
            return true;
        }
    }
    return false;
}

const FakeTexture* FindTexture(const GfxTexture* texture) {
    return Find<FakeTexture>(static_cast<const void*>(texture));
}

// Copies the data because the caller may reuse its buffer after the draw. Only triangle strips are
// copied; other types give an empty list.
std::vector<float> CopyVertices(GfxPrimitiveType type, std::uint32_t primitiveCount,
                                const void* vertexData, std::uint32_t vertexStride) {
    if (type != GfxPrimitiveType::PT_TRIANGLESTRIP || vertexData == nullptr) {
        return {};
    }
    // A strip of n triangles has n + 2 vertices: 2 triangles with a stride of 20 bytes make 4 * 20
    // = 80 bytes, or 20 floats.
    std::size_t bytes = static_cast<std::size_t>(primitiveCount + 2) * vertexStride;
    std::vector<float> floats(bytes / sizeof(float));
    // Copying bytes asks no alignment of the caller's data, and the size is taken from floats so
    // that a remainder smaller than one float is not written past its end.
    std::memcpy(floats.data(), vertexData, floats.size() * sizeof(float));
    return floats;
}

// The setters keep no current state; a test learns what was set, and when, from the recorded
// calls.
class FakeDevice final : public GfxDevice, public Counted {
  public:
    ~FakeDevice() override = default;

    GfxResult SetTransform(GfxTransformState state, const Matrix& matrix) override {
        GfxCall call = MakeCall(GfxCallKind::SET_TRANSFORM, {Value(state)});
        call.matrix = matrix;
        return Record(std::move(call));
    }

    GfxResult SetRenderState(GfxRenderState state, std::uint32_t value) override {
        return Record(MakeCall(GfxCallKind::SET_RENDER_STATE, {Value(state), value}));
    }

    GfxResult SetSamplerState(std::uint32_t stage, GfxSamplerState type,
                              std::uint32_t value) override {
        return Record(MakeCall(GfxCallKind::SET_SAMPLER_STATE, {stage, Value(type), value}));
    }

    GfxResult SetFVF(std::uint32_t fvf) override {
        return Record(MakeCall(GfxCallKind::SET_FVF, {fvf}));
    }

    GfxResult CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                            std::uint32_t usage, GfxFormat format, GfxPool pool,
                            GfxTexture** texture) override {
        GfxCall call = MakeCall(GfxCallKind::CREATE_TEXTURE,
                                {width, height, levels, usage, Value(format), Value(pool)});
        call.result = World().script.createTextureResult;
        // Checked only when the script allows success, so a scripted error is reported unchanged.
        if (call.result == GFX_OK && (width == 0 || height == 0)) {
            call.result = GFX_ERR_INVALID_CALL;
        }
        *texture = nullptr;
        if (call.result == GFX_OK) {
            // Textures leave the store only in a reset, so the size gives unique numbers that
            // start again at 1 afterwards.
            int serial = static_cast<int>(Store<FakeTexture>().size()) + 1;
            // Every format takes 4 bytes per texel here: width 100 with 8 bytes of padding gives
            // 408. The padding is read at creation, so changing the script later does not affect
            // existing textures.
            std::uint32_t pitch = width * 4 + World().script.pitchPadding;
            *texture = Keep(std::make_unique<FakeTexture>(serial, width, height, pitch, pool));
            call.texture = serial;
        }
        return Record(std::move(call));
    }

    GfxResult SetTexture(std::uint32_t stage, GfxTexture* texture) override {
        GfxCall call = MakeCall(GfxCallKind::SET_TEXTURE, {stage});
        // Unbinding with null records serial 0.
        call.texture = FakeGfxTextureSerial(texture);
        return Record(std::move(call));
    }

    GfxResult DrawPrimitiveUP(GfxPrimitiveType type, std::uint32_t primitiveCount,
                              const void* vertexData, std::uint32_t vertexStride) override {
        GfxCall call =
            MakeCall(GfxCallKind::DRAW_PRIMITIVE_UP, {Value(type), primitiveCount, vertexStride});
        call.vertices = CopyVertices(type, primitiveCount, vertexData, vertexStride);
        return Record(std::move(call));
    }

    GfxResult Clear(std::uint32_t count, const GfxRect* rects, std::uint32_t flags,
                    std::uint32_t color, float z, std::uint32_t stencil) override {
        GfxCall call = MakeCall(GfxCallKind::CLEAR, {count, flags, color, stencil});
        call.z = z;
        call.rectsGiven = rects != nullptr;
        return Record(std::move(call));
    }

    GfxResult BeginScene() override { return Record(MakeCall(GfxCallKind::BEGIN_SCENE, {})); }

    GfxResult EndScene() override { return Record(MakeCall(GfxCallKind::END_SCENE, {})); }

    GfxResult Present(const GfxRect* sourceRect, const GfxRect* destRect,
                      WindowHandle destWindowOverride, const void* dirtyRegion) override {
        GfxCall call =
            MakeCall(GfxCallKind::PRESENT,
                     {sourceRect != nullptr ? 1U : 0U, destRect != nullptr ? 1U : 0U,
                      destWindowOverride.IsNull() ? 0U : 1U, dirtyRegion != nullptr ? 1U : 0U});
        // Present, TestCooperativeLevel and Reset each count their own calls, so their scripts
        // advance independently.
        call.result = NextScripted(World().script.presentResults, World().presents);
        return Record(std::move(call));
    }

    GfxResult TestCooperativeLevel() override {
        GfxCall call = MakeCall(GfxCallKind::TEST_COOPERATIVE_LEVEL, {});
        call.result =
            NextScripted(World().script.cooperativeLevelResults, World().cooperativeLevelTests);
        return Record(std::move(call));
    }

    GfxResult Reset(GfxPresentParams* params) override {
        GfxCall call = MakeCall(GfxCallKind::RESET, {});
        // Copied before the outcome is decided, so a failed Reset also shows the parameters it was
        // given.
        call.params = params != nullptr ? *params : GfxPresentParams{};
        call.result = NextScripted(World().script.resetResults, World().resets);
        // The script entry is already used up at this point, even if its GFX_OK is overruled here.
        // A caller must release its POOL_DEFAULT textures first; a retry then takes the next
        // entry.
        if (call.result == GFX_OK && (params == nullptr || DefaultPoolTextureHeld())) {
            call.result = GFX_ERR_INVALID_CALL;
        }
        return Record(std::move(call));
    }

    std::uint32_t Release() override {
        // Noted for each Release, whether or not it drops the last reference.
        FakeTimelineNote("graphics device released");
        Record(MakeCall(GfxCallKind::DEVICE_RELEASE, {}));
        return Drop();
    }
};

class FakeSystem final : public GfxSystem, public Counted {
  public:
    ~FakeSystem() override = default;

    GfxResult CreateDevice(std::uint32_t adapter, GfxDeviceType type, WindowHandle focusWindow,
                           std::uint32_t behaviorFlags, GfxPresentParams* params,
                           GfxDevice** device) override {
        GfxCall call = MakeCall(GfxCallKind::CREATE_DEVICE, {adapter, Value(type), behaviorFlags});
        call.window = focusWindow;
        call.params = params != nullptr ? *params : GfxPresentParams{};
        FakeGfxWorld& world = World();
        // Counted before the arguments are checked, so an invalid call uses up an entry too. With
        // one scripted error, the first attempt fails and a second valid one succeeds.
        std::size_t attempt = world.deviceAttempts++;
        const std::vector<GfxResult>& scripted = world.script.createDeviceResults;
        call.result = attempt < scripted.size() ? scripted[attempt] : GFX_OK;
        if (call.result == GFX_OK && (focusWindow.IsNull() || params == nullptr)) {
            call.result = GFX_ERR_INVALID_CALL;
        }
        *device = nullptr;
        // The output was set to null above, so after a failure the caller never sees a stale
        // pointer.
        if (call.result == GFX_OK) {
            *device = Keep(std::make_unique<FakeDevice>());
        }
        return Record(std::move(call));
    }

    std::uint32_t Release() override {
        Record(MakeCall(GfxCallKind::SYSTEM_RELEASE, {}));
        return Drop();
    }
};

const char* KindName(GfxCallKind kind) {
    // Indexed by the enumerator's value, so the names must follow the order of GfxCallKind; a kind
    // added there needs its name at the same position here.
    static const char* const NAMES[] = {"GfxCreateSystem",
                                        "GfxSystem::Release",
                                        "CreateDevice",
                                        "GfxDevice::Release",
                                        "SetTransform",
                                        "SetRenderState",
                                        "SetSamplerState",
                                        "SetFVF",
                                        "CreateTexture",
                                        "SetTexture",
                                        "DrawPrimitiveUP",
                                        "Clear",
                                        "BeginScene",
                                        "EndScene",
                                        "Present",
                                        "LockRect",
                                        "UnlockRect",
                                        "GfxTexture::Release",
                                        "TestCooperativeLevel",
                                        "Reset"};
    return NAMES[static_cast<int>(kind)];
}

} // namespace

GfxSystem* GfxCreateSystem(std::uint32_t sdkVersion) {
    GfxCall call = MakeCall(GfxCallKind::CREATE_SYSTEM, {sdkVersion});
    FakeGfxWorld& world = World();
    GfxSystem* system = nullptr;
    // The function returns a pointer and no result code, so the reason for a null is visible only
    // in the recorded call.
    if (world.script.failCreateSystem || sdkVersion != GFX_SDK_VERSION) {
        call.result = GFX_ERR_NOT_AVAILABLE;
    } else {
        system = Keep(std::make_unique<FakeSystem>());
    }
    Record(std::move(call));
    return system;
}

// Pointers to systems, devices and textures, and to the texels of a texture, dangle after this.
// The timeline keeps its entries.
void FakeGfxReset() {
    World() = FakeGfxWorld{};
    Store<FakeTexture>().clear();
    Store<FakeDevice>().clear();
    Store<FakeSystem>().clear();
}

GfxScript& FakeGfxScriptToFollow() {
    return World().script;
}

const std::vector<GfxCall>& FakeGfxCalls() {
    return World().calls;
}

// Objects, serial numbers and script positions carry on.
void FakeGfxClearCalls() {
    World().calls.clear();
}

int FakeGfxTextureSerial(const GfxTexture* texture) {
    const FakeTexture* fake = FindTexture(texture);
    return fake != nullptr ? fake->serial : 0;
}

// Points at the live texels, not a copy: later writes show through it, and it lasts until the
// reset, even past the texture's Release.
const std::vector<std::uint8_t>* FakeGfxTexels(const GfxTexture* texture) {
    const FakeTexture* fake = FindTexture(texture);
    return fake != nullptr ? &fake->texels : nullptr;
}

std::uint32_t FakeGfxPitch(const GfxTexture* texture) {
    const FakeTexture* fake = FindTexture(texture);
    return fake != nullptr ? fake->pitchBytes : 0;
}

// The caller passes an untyped pointer, so each store is searched in turn. An unknown object gives
// 0, the same as a released one.
std::uint32_t FakeGfxReferences(const void* object) {
    if (const FakeTexture* texture = Find<FakeTexture>(object)) {
        return texture->references;
    }
    if (const FakeDevice* device = Find<FakeDevice>(object)) {
        return device->references;
    }
    if (const FakeSystem* system = Find<FakeSystem>(object)) {
        return system->references;
    }
    return 0;
}

std::string DescribeGfxCall(const GfxCall& call) {
    std::ostringstream text;
    text << KindName(call.kind) << "(";
    // Empty until the first argument is written, so that no comma leads the list.
    const char* separator = "";
    for (std::uint32_t arg : call.args) {
        text << separator << arg;
        separator = ", ";
    }
    // A failed CreateTexture prints texture #0, as no serial was assigned.
    if (call.kind == GfxCallKind::SET_TEXTURE || call.kind == GfxCallKind::CREATE_TEXTURE) {
        text << separator << "texture #" << call.texture;
    }
    if (call.kind == GfxCallKind::SET_TRANSFORM) {
        const Matrix& m = call.matrix;
        // Prints the first three diagonal elements and the start of the fourth row, which suffices
        // for a scaling with a translation; the other elements are left out.
        text << ", [" << m._11 << " " << m._22 << " " << m._33 << " | " << m._41 << " " << m._42
             << " " << m._43 << "]";
    }
    if (call.kind == GfxCallKind::DRAW_PRIMITIVE_UP) {
        text << ", {";
        for (std::size_t i = 0; i < call.vertices.size(); ++i) {
            // A bar stands before every fifth value after the first, so vertices of five floats
            // appear as separate groups.
            text << (i == 0 ? "" : i % 5 == 0 ? " | " : " ") << call.vertices[i];
        }
        text << "}";
    }
    text << ") -> " << call.result;
    return text.str();
}
