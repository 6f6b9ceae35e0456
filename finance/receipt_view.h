#pragma once

#include "finance/fees_records.h"

#include <QFrame>
#include <QStringList>

class QVBoxLayout;

namespace zentrova {

// The receipt as the dialog shows it (narrow, centred), every text a label so that it can be read out.
class ReceiptPanel : public QFrame {
    Q_OBJECT
public:
    explicit ReceiptPanel(QWidget* parent = nullptr);

    void setReceipt(const ReceiptView& receipt);
    // The texts on the panel, top to bottom (for tests and the accessible description).
    QStringList texts() const;

private:
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    QStringList m_signature;
};

} // namespace zentrova
