#pragma once

#include <orvista/OrvistaExport.h>

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class Ui_ScreenshotDialog;

// Modal dialog in which the user picks directory, file stem, optional running index, image
// format and size of a screenshot. The size may follow a multiple of the viewer's GL area.
class ORVISTA_EXPORT ScreenshotDialog : public QDialog
{
    Q_OBJECT

public:
    ScreenshotDialog(QWidget* parent, int glWidth, int glHeight);
    ~ScreenshotDialog() override;

    // The directory text, reduced to 8-bit ASCII.
    virtual QString getDir() const;
    virtual bool isIndexUsed() const;
    virtual int getIndex() const;
    virtual void setIndex(int index);
    virtual QString getExtension() const;
    // Replaces the formats; selects current when it is in the list, else the first one.
    virtual void setExtensions(QStringList const& extensions, QString const& current);
    // Stores the viewer's GL size and refreshes the image size when it follows the multiple.
    virtual void setGLSize(int width, int height);
    virtual void getImageSize(int& width, int& height) const;
    // Each side at least 1.
    virtual void setImageSize(int width, int height);
    // The final file name inside getDir(), relative directories resolved against the
    // working directory.
    virtual QString getFinalPath() const;

public slots:
    virtual void updateDir();
    virtual void updateFinalName();
    virtual void updateSize();

private:
    std::unique_ptr<Ui_ScreenshotDialog> ui;
    int glWidth;
    int glHeight;
};
