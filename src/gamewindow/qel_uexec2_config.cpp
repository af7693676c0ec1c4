// The config screen of the game window: built and opened by Escape over the frozen game, closed by its
// buttons or a second Escape. Its controls edit the player settings kept in the device; decide writes
// them back, cancel leaves them, reset writes the project's values. The settings reach disk with
// score.bin at shutdown.
#include <algorithm>
#include <string>
#include <vector>

#include "device/kt_device.h"
#include "device/kt_key_names.h"
#include "device/kt_pad_codes.h"
#include "gamewindow/qel_uexec2.h"
#include "gui/qel_button.h"
#include "gui/qel_check_box.h"
#include "gui/qel_combo_box.h"
#include "gui/qel_desktop.h"
#include "gui/qel_edit.h"
#include "gui/qel_edit_box.h"
#include "gui/qel_label.h"
#include "gui/qel_language.h"
#include "gui/qel_panel.h"
#include "gui/qel_popup.h"
#include "gui/qel_text.h"
#include "platform/render/font.h"
#include "platform/render/renderer.h"
#include "platform/text/locale.h"
#include "platform/window/system.h"
#include "project/kt_project.h"
#include "project/kt_texture.h"
#include "runtime/hn_runtime.h"
#include "runtime/world/hn_world.h"

namespace qel {

namespace {

const uint32_t kButtonEventCrc = EventCrc("ButtonEvent");
const uint32_t kConfigPaintCrc = EventCrc("ConfigPaint");
constexpr int32_t kJapaneseUiLanguage = 1041;
constexpr int32_t kScreenChoices = 5;  // default, x1 ... x4

std::u32string Ascii(std::string_view text) {
    return std::u32string(text.begin(), text.end());
}

void Place(COMPONENT& c, RECT r) {
    c.Rect = c.DesignRect = r;
}

void SetLabel(LABEL& label, std::u32string_view key, int32_t alignment = -1) {
    if (alignment >= 0) label.SetAlignment(alignment);
    label.SetText(LanguageText(key));
}

// The combo's selection written straight in, followed by its change event.
void Select(COMBOBOX* combo, int32_t index) {
    if (combo == nullptr) return;
    combo->SelIndex = index;
    combo->ChangeEvent.Fire(combo);
}

// The key combo follows the code when a KeyNames row has it; otherwise it keeps what it shows.
void SelectKey(COMBOBOX* combo, int32_t code) {
    const int32_t row = FindKeyNameRow(code);
    if (row >= 0) Select(combo, row);
}

const std::vector<std::u32string>& KeyItems() {
    static const std::vector<std::u32string> items = [] {
        std::vector<std::u32string> out;
        for (const KT_KEY_NAME& k : KeyNames) out.push_back(Ascii(k.text));
        return out;
    }();
    return items;
}

const std::vector<std::u32string>& PadItems() {
    static const std::vector<std::u32string> items = [] {
        std::vector<std::u32string> out;
        for (std::string_view name : PadButtonNames) out.push_back(Ascii(name));
        return out;
    }();
    return items;
}

// Whether the button names show in Japanese: language 1, or automatic on a Japanese system.
bool JapaneseNames() {
    const int32_t index = pLanguage != nullptr ? pLanguage->Index : -1;
    return index == 1 || (index == -1 && plat::UserDefaultUiLanguageId() == kJapaneseUiLanguage);
}

}  // namespace

void UEXEC2::BuildConfig() {
    const KT_PROJECT* project = CurrentProject;
    built_.clear();

    auto* panel = Track(new PANEL(this, this));
    ConfigPanel = panel;
    Place(*panel, RECT{0, 0, kPanelWidth, 344});
    panel->BindEvent(EV_PAINT, this, "ConfigPaint");

    auto* langLabel = Track(new LABEL(this, panel));
    LangLabel = langLabel;
    Place(*langLabel, RECT{300, 10, 98, 20});
    SetLabel(*langLabel, U"MAIN.CUSTOM_LANG", LABEL::ALIGN_RIGHT_CENTER);

    auto* langCombo = Track(new COMBOBOX(this, panel));
    LangCombo = langCombo;
    Place(*langCombo, RECT{400, 10, 100, 20});
    langCombo->SetItems({U"Auto", U"English", U"日本語"});

    static constexpr std::u32string_view kFuncKeys[3] = {U"GAME.CONFIG_FUNC0", U"GAME.CONFIG_FUNC1",
                                                         U"GAME.CONFIG_FUNC2"};
    static constexpr int32_t kFuncX[3] = {10, 135, 210};
    for (size_t i = 0; i < 3; ++i) {
        auto* l = Track(new LABEL(this, panel));
        FuncLabels[i] = l;
        Place(*l, RECT{kFuncX[i], 20, 120, 20});
        SetLabel(*l, kFuncKeys[i]);
    }

    auto volumeBox = [&](int32_t y, std::u32string_view key) {
        auto* box = Track(new EDITBOX(this, panel));
        Place(*box, RECT{300, y, 200, 20});
        box->SetArrangement(EDITBOX::ARRANGE_LEFT);
        box->Label->SetText(LanguageText(key));
        box->ShowRightButton(false);
        box->ShowLeftButton(false);
        EDIT& edit = *box->Edit;
        edit.ValueMode = EDIT::MODE_INT;
        edit.IntMin = 0;
        edit.IntMax = 100;
        edit.IntStep = 1;
        edit.IntValue = 50;
        edit.SyncValue(false);
        return box;
    };
    BgmBox = volumeBox(40, U"GAME.CONFIG_VOL_BGM");
    SeBox = volumeBox(70, U"GAME.CONFIG_VOL_SE");

    auto* screenLabel = Track(new LABEL(this, panel));
    ScreenLabel = screenLabel;
    Place(*screenLabel, RECT{300, 100, 98, 20});
    SetLabel(*screenLabel, U"GAME.CONFIG_SCREEN", LABEL::ALIGN_RIGHT_CENTER);

    auto* screenCombo = Track(new COMBOBOX(this, panel));
    ScreenCombo = screenCombo;
    Place(*screenCombo, RECT{400, 100, 100, 20});
    screenCombo->SetItems({LanguageText(U"GAME.SYSTEM_RATIO_DEFAULT"), LanguageText(U"GAME.SYSTEM_RATIO_00"),
                           LanguageText(U"GAME.SYSTEM_RATIO_01"), LanguageText(U"GAME.SYSTEM_RATIO_02"),
                           LanguageText(U"GAME.SYSTEM_RATIO_03")});

    auto check = [&](int32_t y, std::u32string_view key) {
        auto* c = Track(new CHECKBOX(this, panel));
        Place(*c, RECT{340, y, 100, 20});
        c->SetAutoSize(true);
        c->SetText(LanguageText(key));
        return c;
    };
    VsyncCheck = check(123, U"GAME.CONFIG_VSYNC");
    FullCheck = check(144, U"GAME.CONFIG_FULL");

    auto button = [&](RECT r, std::u32string_view key, int32_t tag) {
        auto* b = Track(new BUTTON(this, panel));
        Place(*b, r);
        b->Text = LanguageText(key);
        if (b->pText) b->pText->SetText(b->Text);
        b->Tag = tag;
        b->Gloss = false;
        b->BindEvent(EV_CLICK, this, "ButtonEvent");
        return b;
    };
    DecideButton = button(RECT{310, 170, 60, 25}, U"COMMON.DECIDE", TAG_DECIDE);
    CancelButton = button(RECT{380, 170, 60, 25}, U"COMMON.CANCEL", TAG_CANCEL);
    ResetButton = button(RECT{450, 170, 60, 25}, U"GAME.CONFIG_RESET", TAG_RESET);
    ExitButton = button(RECT{450, 240, 60, 25}, U"GAME.CONFIG_EXIT", TAG_EXIT);

    // The button table: one row per enabled game button, at most BTNNUM rows. Every row of an earlier
    // build is forgotten first, whatever BTNNUM is.
    for (KEYROW& row : KeyRows) row = KEYROW{};
    const bool japanese = JapaneseNames();
    const int32_t rowLimit = project != nullptr ? project->BTNNUM : 0;
    int32_t rows = 0;
    int32_t y = 40;
    for (size_t j = 0; j < KeyRows.size() && rows < rowLimit && project != nullptr; ++j) {
        const KT_BUTTONDEF& def = project->Buttons[j];
        if (!def.Enabled) continue;
        KEYROW& row = KeyRows[j];
        auto* rowPanel = Track(new PANEL(this, panel));
        row.RowPanel = rowPanel;
        Place(*rowPanel, RECT{10, y, 300, 30});
        rowPanel->FrameStyle = 0;

        auto* name = Track(new LABEL(this, rowPanel));
        row.NameLabel = name;
        Place(*name, RECT{0, 0, 120, 20});
        name->SetText(AnsiToString(japanese ? def.BTN_FUNC_1 : def.BTN_FUNC_0));

        auto* pad = Track(new COMBOBOX(this, rowPanel));
        row.PadCombo = pad;
        Place(*pad, RECT{125, 0, 70, 20});
        pad->SetItems(PadItems());
        Select(pad, Device.PadButton[j]);
        pad->SetCaptureMode(COMBOBOX::CAPTURE_PAD);

        auto* key = Track(new COMBOBOX(this, rowPanel));
        row.KeyCombo = key;
        Place(*key, RECT{200, 0, 90, 20});
        key->SetCaptureMode(COMBOBOX::CAPTURE_KEY);
        key->SetItems(KeyItems());
        SelectKey(key, Device.Key[j]);

        ++rows;
        y += 30;
    }

    panel->Rect.h = panel->DesignRect.h = rows <= 8 ? 290 : 30 * rows + 50;
    panel->SetVisible(false, 2);
    if (project != nullptr && project->GUITRANS) StripFrames(panel);

    // The image behind the controls loads while the screen is open; it is built once the package has
    // it (the paint never waits for the loader).
    if (ConfigImage) ConfigImage->Release();
    ConfigImage = std::make_unique<KT_TEXTURE>();
    ConfigImage->COLORKEY = 0;
    if (project != nullptr) {
        ConfigImage->IMAGENAME = project->CONFIGNAME;
        ConfigImage->Acquire(project->Pack());
    }
}

void UEXEC2::StripFrames(COMPONENT* component) {
    if (component == nullptr) return;
    component->SetBorder(0);
    component->SetFrameStyle(0);
    if (component->ClassName() == "COMBOPOPUP") return;
    for (COMPONENT* c : std::vector<COMPONENT*>(component->Children)) StripFrames(c);
}

void UEXEC2::OpenConfig() {
    PANEL* panel = ConfigPanel.Get();
    if (panel == nullptr) return;
    for (size_t j = 0; j < KeyRows.size(); ++j) {
        KEYROW& row = KeyRows[j];
        if (!row.RowPanel) continue;
        Select(row.PadCombo, Device.PadButton[j]);
        SelectKey(row.KeyCombo, Device.Key[j]);
    }
    if (CHECKBOX* c = VsyncCheck) c->SetChecked(Device.Timer == 0 ? 1 : 0);
    if (CHECKBOX* c = FullCheck) c->SetChecked(Device.Full != 0 ? 1 : 0);
    // A language outside the list shows no selection.
    Select(LangCombo, Device.Lang >= -1 && Device.Lang <= 1 ? Device.Lang + 1 : -1);
    Select(ScreenCombo, Device.Size);
    for (auto [box, value] :
         {std::pair{BgmBox.Get(), Device.VolumeBgm}, std::pair{SeBox.Get(), Device.VolumeSe}}) {
        if (box == nullptr) continue;
        box->Edit->IntValue = value;
        box->Edit->SyncValue(false);
    }

    plat::System* system = plat::System::Current();
    const int32_t w = panel->Rect.w, h = panel->Rect.h;
    if (system != nullptr) {
        plat::Scene& scene = system->GetScene();
        if (scene.Width() < w || scene.Height() < h) {
            // The window grows to hold the panel; full screen is left for that and comes back at the close.
            if (Device.Full != 0) {
                restoreFull_ = Device.Full;
                Device.Full = 0;
                ApplyWindowMode(false);
            }
            system->Resize(w, h, true);
            if (DESKTOP* desk = pDesktop) desk->Rect = desk->DesignRect = RECT{0, 0, w, h};
        }
        const int32_t x = (scene.Width() - w) / 2, y = (scene.Height() - h) / 2;
        Place(*panel, RECT{x, y, w, h});
    }
    panel->SetVisible(true, 2);
    if (DESKTOP* desk = pDesktop) {
        desk->Relayout();
        desk->Activate(this, false);
    }
    SetFocus(DecideButton.Get());
    PauseBgm(true);
    bConfigOpen = true;
}

void UEXEC2::CloseConfig(bool apply) {
    // An open list of the screen goes first: its popup must not outlive the controls.
    if (pPopup) ClosePopup(nullptr);
    if (apply) {
        for (size_t j = 0; j < KeyRows.size(); ++j) {
            KEYROW& row = KeyRows[j];
            if (!row.RowPanel) continue;
            // A selection outside the list (none, or a click below the last row) keeps the setting.
            if (COMBOBOX* pad = row.PadCombo;
                pad != nullptr && pad->SelIndex >= 0 && pad->SelIndex < kPadCodeCount)
                Device.PadButton[j] = pad->SelIndex;
            if (COMBOBOX* key = row.KeyCombo;
                key != nullptr && key->SelIndex >= 0 && key->SelIndex < kKeyNameCount)
                Device.Key[j] = KeyNames[static_cast<size_t>(key->SelIndex)].code;
        }
        if (CHECKBOX* c = VsyncCheck) Device.Timer = c->Checked == 0 ? 1 : 0;
        if (CHECKBOX* c = FullCheck) Device.Full = c->Checked != 0 ? 1 : 0;
        if (COMBOBOX* c = LangCombo; c != nullptr && c->SelIndex >= 0 && c->SelIndex <= 2)
            Device.Lang = c->SelIndex - 1;
        if (COMBOBOX* c = ScreenCombo; c != nullptr && c->SelIndex >= 0 && c->SelIndex < kScreenChoices)
            Device.Size = c->SelIndex;
        if (EDITBOX* b = BgmBox) {
            b->Edit->SyncValue(true);
            Device.VolumeBgm = b->Edit->IntValue;
        }
        if (EDITBOX* b = SeBox) {
            b->Edit->SyncValue(true);
            Device.VolumeSe = b->Edit->IntValue;
        }
        VSyncEnabled = Device.Timer == 0 ? 1 : 0;
        if (pLanguage != nullptr) {
            pLanguage->Index = LANGUAGE::ClampIndex(Device.Lang);
            pLanguage->Load();
        }
    } else if (restoreFull_ >= 0) {
        Device.Full = restoreFull_;
    }
    restoreFull_ = -1;
    ApplyWindowMode(true);

    if (PANEL* panel = ConfigPanel) panel->SetVisible(false, 2);
    DESKTOP* desk = pDesktop;
    if (desk != nullptr) {
        desk->Relayout();
        desk->Activate(this, false);
        desk->pHover = nullptr;
        desk->pCapture = nullptr;
        desk->LeftState = DESKTOP::LEFT_IDLE;
    }
    SetFocus(nullptr);
    pFocused = nullptr;

    if (ConfigImage) ConfigImage->Release();
    ConfigImage.reset();
    // The panel and its controls, hidden now, are deleted at the next frame: this may run inside the
    // click event of a button on the panel.
    closed_.insert(closed_.end(), built_.begin(), built_.end());
    built_.clear();
    ConfigPanel = nullptr;

    PauseBgm(false);
    bConfigOpen = false;
}

void UEXEC2::DeleteClosedControls() {
    if (closed_.empty()) return;
    std::vector<COMPONENT::WEAKREF> list;
    list.swap(closed_);
    // Deepest first (the table's rows before the panel), each only while it still lives.
    for (auto it = list.rbegin(); it != list.rend(); ++it) delete it->Get();
}

void UEXEC2::OnConfigButton(COMPONENT* sender) {
    if (sender == nullptr) return;
    switch (sender->Tag) {
        case TAG_DECIDE:
            CloseConfig(true);
            break;
        case TAG_CANCEL:
            CloseConfig(false);
            break;
        case TAG_EXIT:
            // The program ends with the screen open and nothing applied; full screen left for the panel
            // is still what the player chose, and score.bin saves it so.
            if (restoreFull_ >= 0) Device.Full = restoreFull_;
            restoreFull_ = -1;
            if (plat::System* system = plat::System::Current()) system->Exit();
            break;
        case TAG_RESET:
            ResetConfig();
            break;
        default:
            break;
    }
}

void UEXEC2::ResetConfig() {
    if (const KT_PROJECT* project = CurrentProject) {
        for (size_t j = 0; j < project->Buttons.size(); ++j) {
            const KT_BUTTONDEF& def = project->Buttons[j];
            if (!def.Enabled) continue;
            Device.PadButton[j] = def.Pad;
            Device.Key[j] = def.Key;
        }
        Device.Timer = project->VSYNC ? 0 : 1;
        Device.Full = project->FULLSCREEN ? 1 : 0;
        Device.Lang = project->LANG;
        Device.Size = project->SIZESCALE;
        Device.VolumeBgm = project->VOLBGM;
        Device.VolumeSe = project->VOLSE;
        VSyncEnabled = project->VSYNC ? 1 : 0;
        // The orientation the package gave, not whatever a script set since.
        CurrentProject->PORTRAIT = packagePortrait_;
    }
    // The reset full-screen value is the one the screen now restores.
    restoreFull_ = -1;
    OpenConfig();
}

void UEXEC2::PauseBgm(bool pause) {
    HN_WORLD* world = World;
    if (world == nullptr || world->Paused) return;
    if (world->Project != nullptr) world->PlaySe(world->Project->SEPAUSE.Raw());
    world->ApplyMusicVolume();
    if (pause)
        world->PauseMusic();
    else
        world->ResumeMusic();
}

void UEXEC2::OnEvent(EVENT& slot, COMPONENT* sender) {
    const WEAKREF self(this);
    if (slot.crc == kButtonEventCrc) {
        OnConfigButton(sender);
    } else if (slot.crc == kConfigPaintCrc) {
        DrawConfigImage();
    }
    if (self.Alive()) UCOMMON::OnEvent(slot, sender);
}

void UEXEC2::DrawConfigImage() {
    if (!bConfigOpen || !ConfigImage) return;
    KT_TEXTURE& texture = *ConfigImage;
    const KT_PROJECT* project = CurrentProject;
    if (texture.Image() == nullptr && project != nullptr && !texture.IMAGENAME.empty() &&
        texture.IsReady(project->Pack()))
        texture.Build(project->Assets());
    const IMAGE* image = texture.Image();
    PANEL* panel = ConfigPanel;
    if (image == nullptr || panel == nullptr) return;
    const POINT at = panel->ScreenOrigin();
    const float px = static_cast<float>(at.x), py = static_cast<float>(at.y);
    const float w = texture.SIZEX, h = texture.SIZEY;
    const float corners[4][4] = {
        {px, py, 0, 0}, {px, py + h, 0, 1}, {px + w, py, 1, 0}, {px + w, py + h, 1, 1}};
    KT_VERTEX strip[4];
    for (int i = 0; i < 4; ++i) {
        strip[i] = KT_VERTEX{};
        strip[i].x = corners[i][0];
        strip[i].y = corners[i][1];
        strip[i].diffuse = 0xFFFFFFFFu;
        strip[i].u = corners[i][2];
        strip[i].v = corners[i][3];
    }
    Device.pTexture = image;
    Device.SetBlendMode(1);
    Device.DrawPrimitives(0, 2, strip);
}

}  // namespace qel
