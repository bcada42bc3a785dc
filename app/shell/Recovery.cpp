#include "app/shell/Recovery.h"

#include "Delvane.h"

#include "app/shell/velmoraDoc.h"
#include "app/shell/velmoraView.h"
#include "engine/store/StreamHead.h"
#include "platform/base/BackgroundWriter.h"
#include "platform/base/CodePage.h"
#include "platform/base/KeyValueText.h"
#include "platform/base/UserData.h"
#include "platform/wnd/Controls.h"
#include "platform/wnd/Dialogs.h"
#include "platform/wnd/DocView.h"
#include "platform/wnd/Shell.h"
#include "platform/wnd/WinApp.h"

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <map>

namespace {

RecoveryCopies*& ActiveCopies() {
    static RecoveryCopies* active = nullptr;
    return active;
}

constexpr int PrivateFileMode = 0600;
constexpr UINT IDD_RECOVERY = 230;
constexpr UINT IDC_RECOVERY_LIST = 1000;

const DLGITEMTEMPLATE RecoveryItems[] = {
    {"STATIC", "程序上次未正常退出, 以下文档的修改没有保存. 选中要恢复的文档:", 0xFFFF, 7, 7, 286, 10, 0},
    {"LISTBOX", "", IDC_RECOVERY_LIST, 7, 20, 286, 86, LBS_MULTIPLESEL | LBS_NOINTEGRALHEIGHT},
    {"BUTTON", "恢复", IDOK, 186, 112, 50, 14, BS_DEFPUSHBUTTON},
    {"BUTTON", "取消", IDCANCEL, 243, 112, 50, 14, BS_PUSHBUTTON},
};
const DLGTEMPLATE RecoveryDialog = {"恢复未保存的文档", 300, 133, RecoveryItems, std::size(RecoveryItems)};

CString RowText(const RecoveryCopy& copy) {
    char when[32] = "";
    const std::time_t t = static_cast<std::time_t>(copy.time);
    std::tm local{};
    if (localtime_r(&t, &local)) {
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    }
    CString row;
    const double kb = static_cast<double>(copy.size) / 1024.0;
    row.Format("%s    %s    %.1f KB", copy.title.GetString(), when, kb);
    return row;
}

// Every copy offered, each row selected: recovering is what the dialog is there for.
class CRecoveryDlg : public CDialog {
public:
    explicit CRecoveryDlg(const std::vector<RecoveryCopy>& copies) : CDialog(IDD_RECOVERY), copies_(copies) {}
    void DoDataExchange(CDataExchange* dx) override {
        CDialog::DoDataExchange(dx);
        DDX_Control(dx, IDC_RECOVERY_LIST, list_);
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (const RecoveryCopy& copy : copies_) {
            list_.AddString(RowText(copy));
        }
        for (int i = 0; i < list_.GetCount(); ++i) {
            list_.SetSel(i, TRUE);
        }
        return TRUE;
    }
    void OnOK() override {
        Chosen.assign(copies_.size(), false);
        for (int i = 0; i < list_.GetCount() && size_t(i) < copies_.size(); ++i) {
            Chosen[size_t(i)] = list_.GetSel(i) > 0;
        }
        CDialog::OnOK();
    }
    std::vector<bool> Chosen;

private:
    const std::vector<RecoveryCopy>& copies_;
    CListBox list_;
};

constexpr std::string_view SideKind = "velmora recovery 1";

// The side file, in the program's code page.
std::string SideText(const std::string& process, const CvelmoraDoc& doc, long long size) {
    return WriteKeyValueText(SideKind, {{"process", process},
                                        {"path", std::string(doc.GetPathName().View())},
                                        {"title", std::string(doc.TitleCopy.View())},
                                        {"time", std::to_string(static_cast<long long>(std::time(nullptr)))},
                                        {"size", std::to_string(size)}});
}

bool ReadSide(const CString& path, std::string& process, RecoveryCopy& copy) {
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        return false;
    }
    if (file.GetLength() > LargestKeyValueText) {
        return false; // no side file of ours is that long
    }
    std::string text(static_cast<size_t>(file.GetLength()), '\0');
    text.resize(file.Read(text.data(), static_cast<UINT>(text.size())));
    std::map<std::string, std::string> fields;
    if (!ReadKeyValueText(text, SideKind, fields)) {
        return false;
    }
    auto field = [&](const char* key) {
        const auto it = fields.find(key);
        return it == fields.end() ? std::string() : it->second;
    };
    process = field("process");
    copy.path = CString(field("path").c_str());
    copy.title = CString(field("title").c_str());
    copy.time = std::atoll(field("time").c_str());
    copy.size = std::atoll(field("size").c_str());
    return !process.empty();
}

} // namespace

RecoveryCopies::RecoveryCopies(const CString& folder, UINT intervalSeconds)
    : folder_(folder), interval_(intervalSeconds), process_(CurrentProcessTag()),
      writer_(std::make_unique<BackgroundWriter>()) {}

RecoveryCopies::~RecoveryCopies() = default;

RecoveryCopies* RecoveryCopies::Active() {
    return ActiveCopies();
}

void RecoveryCopies::Start(CWinApp& app) {
    if (ActiveCopies()) {
        return;
    }
    const UINT interval = app.GetProfileInt("Recovery", "Interval", 30);
    if (interval == 0 || !app.m_pMainWnd) {
        return;
    }
    const CString folder = PrivateDataFolder("velmora/recovery");
    if (folder.IsEmpty()) {
        return; // nowhere private to keep them: better none than readable ones
    }
    ActiveCopies() = new RecoveryCopies(folder, std::min<UINT>(interval, 24 * 3600));
    app.m_pMainWnd->SetTimer(RecoveryTimerId, ActiveCopies()->interval_ * 1000);
}

void RecoveryCopies::Stop() {
    RecoveryCopies* active = ActiveCopies();
    if (!active) {
        return;
    }
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd && app->m_pMainWnd->GetSafeHwnd()) {
        app->m_pMainWnd->KillTimer(RecoveryTimerId);
    }
    for (CvelmoraDoc* doc : active->docs_) {
        doc->RecoveryName.Empty();
    }
    ActiveCopies() = nullptr;
    delete active; // the writer finishes what was given
}

void RecoveryCopies::Track(CvelmoraDoc& doc) {
    if (RecoveryCopies* active = ActiveCopies()) {
        active->docs_.push_back(&doc);
    }
}

void RecoveryCopies::Untrack(CvelmoraDoc& doc) {
    if (RecoveryCopies* active = ActiveCopies()) {
        active->Remove(doc);
        auto& docs = active->docs_;
        docs.erase(std::remove(docs.begin(), docs.end(), &doc), docs.end());
    }
}

void RecoveryCopies::Saved(CvelmoraDoc& doc) {
    if (RecoveryCopies* active = ActiveCopies(); active && !doc.IsModified()) {
        active->Remove(doc);
    }
}

void RecoveryCopies::Tick() {
    for (CvelmoraDoc* doc : docs_) {
        if (!doc->IsModified()) {
            Remove(*doc);
        } else if (doc->ChangeCount != doc->CopiedChangeCount) {
            Copy(*doc);
        }
    }
}

void RecoveryCopies::Copy(CvelmoraDoc& doc) {
    CMemFile& store = *doc.DocumentStore;
    std::string bytes(static_cast<size_t>(store.GetLength()), '\0');
    store.SeekToBegin();
    if (!bytes.empty()) {
        bytes.resize(store.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    }
    // The head as the view has it: the view writes its copy back only before a save.
    POSITION pos = doc.GetFirstViewPosition();
    while (pos) {
        if (auto* view = dynamic_cast<CvelmoraView*>(doc.GetNextView(pos))) {
            if ((view->BlockChanged == 1 || view->State.blockChanged == 1) &&
                view->BlockCopy.size() == sizeof(DrawingSetBlock) && bytes.size() >= sizeof(DrawingSetBlock)) {
                std::copy(view->BlockCopy.begin(), view->BlockCopy.end(), bytes.begin());
            }
            break;
        }
    }
    if (doc.RecoveryName.IsEmpty()) {
        CString pid(process_.substr(0, process_.find(' ')).c_str());
        CString start(process_.substr(process_.find(' ') + 1).c_str());
        doc.RecoveryName.Format("%s-%s-%u", pid.GetString(), start.GetString(), ++nextName_);
    }
    const long long size = static_cast<long long>(bytes.size());
    writer_->Write(StreamPath(doc.RecoveryName).GetString(), std::move(bytes), PrivateFileMode);
    WriteSide(doc, size);
    doc.CopiedChangeCount = doc.ChangeCount;
}

void RecoveryCopies::WriteSide(CvelmoraDoc& doc, long long size) {
    // After the stream: a side file names only a copy that is whole.
    writer_->Write(SidePath(doc.RecoveryName).GetString(), SideText(process_, doc, size), PrivateFileMode);
}

void RecoveryCopies::Remove(CvelmoraDoc& doc) {
    if (doc.RecoveryName.IsEmpty()) {
        return;
    }
    // The side file first: a stream without one is never offered.
    writer_->Remove(SidePath(doc.RecoveryName).GetString());
    writer_->Remove(StreamPath(doc.RecoveryName).GetString());
    doc.RecoveryName.Empty();
}

std::vector<RecoveryCopy> RecoveryCopies::LeftCopies() const {
    std::vector<RecoveryCopy> copies;
    CFileFind finder;
    BOOL more = finder.FindFile(folder_ + "/*.side");
    while (more) {
        more = finder.FindNextFile();
        if (finder.IsDots() || finder.IsDirectory()) {
            continue;
        }
        RecoveryCopy copy;
        std::string process;
        copy.name = finder.GetFileTitle();
        if (!ReadSide(finder.GetFilePath(), process, copy) || ProcessTagIsRunning(process) ||
            GetFileAttributes(StreamPath(copy.name)) == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        if (copy.title.IsEmpty()) {
            copy.title = copy.name;
        }
        copies.push_back(copy);
    }
    std::sort(copies.begin(), copies.end(),
              [](const RecoveryCopy& a, const RecoveryCopy& b) { return a.time < b.time; });
    return copies;
}

void RecoveryCopies::OfferLeftCopies() {
    const std::vector<RecoveryCopy> copies = LeftCopies();
    if (copies.empty()) {
        return;
    }
    AfxRegisterDialogResource(AfxGetResourceHandle(), IDD_RECOVERY, &RecoveryDialog);
    CRecoveryDlg dialog(copies);
    const bool recover = dialog.DoModal() == IDOK;
    std::vector<const RecoveryCopy*> declined;
    for (size_t i = 0; i < copies.size(); ++i) {
        if (recover && i < dialog.Chosen.size() && dialog.Chosen[i]) {
            Recover(copies[i]);
        } else {
            declined.push_back(&copies[i]);
        }
    }
    if (declined.empty()) {
        return;
    }
    CString question;
    question.Format(GbkFromUtf8("是否删除未恢复的 %d 个文档的恢复副本?\n选\"否\"则下次启动时再次提示.").GetString(),
                    static_cast<int>(declined.size()));
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        for (const RecoveryCopy* copy : declined) {
            DeleteFile(SidePath(copy->name));
            DeleteFile(StreamPath(copy->name));
        }
    }
}

void RecoveryCopies::Recover(const RecoveryCopy& copy) {
    CWinApp* app = AfxGetApp();
    CDocTemplate* docTemplate = nullptr;
    if (app && app->m_pDocManager) {
        POSITION pos = app->m_pDocManager->GetFirstDocTemplatePosition();
        docTemplate = pos ? app->m_pDocManager->GetNextDocTemplate(pos) : nullptr;
    }
    // The document's own open: what is whole of a damaged copy is offered as of a damaged file.
    // The copy's name is no document name, so it enters no recent-file list.
    auto* doc = docTemplate ? dynamic_cast<CvelmoraDoc*>(docTemplate->OpenDocumentFile(StreamPath(copy.name)))
                            : nullptr;
    if (!doc) {
        CString text;
        text.Format(GbkFromUtf8("恢复副本 %s 已损坏, 无法打开. 副本保留在 %s.").GetString(),
                    copy.title.GetString(), folder_.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The copy holds the records as they were, selection states included: the view counts them
    // as an undo does, so that what it shows selected is what a command acts on.
    POSITION pos = doc->GetFirstViewPosition();
    while (pos) {
        if (auto* view = dynamic_cast<CvelmoraView*>(doc->GetNextView(pos))) {
            zp7151(doc->DocumentStore, &view->State);
            view->Invalidate(TRUE);
            break;
        }
    }
    CString title;
    title.Format(GbkFromUtf8("%s (已恢复)").GetString(), copy.title.GetString());
    doc->SetTitle(title);
    // The copy now belongs to this process: its side file says so at once, so that another start
    // does not offer it while this one runs.
    doc->RecoveryName = copy.name;
    doc->SetModifiedFlag(TRUE);
    WriteSide(*doc, copy.size);
    doc->CopiedChangeCount = doc->ChangeCount;
}
