/*
 * Sends a menu identifier down one of three ways: changing the sport, asking for a new one, or
 * running a detection. Each way is a chain of questions whose answers come later, so the closures
 * hold the project through a QPointer and do nothing once it is gone. Changes of the sport end in
 * storeSport, and both offers of a sample package go through offerSamplePackage.
 */
#include "project/SportDetectionPrompts.h"

#include "detection/SportDetectorType.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "project/ProjectSportDetection.h"
#include "project/SportSamplePackageExport.h"
#include "services/Functions.h"

#include <QLocale>
#include <QPointer>

#include <cmath>

namespace {

// The new values are set before the settings are stored, so that the store writes them and not the
// previous ones.
void storeSport(ProjectDocument& project, SportDetectorType sport, qint64 version, double confidence)
{
    project.setDetectedSport(sport, version, confidence);
    project.storeSportSettings();
    project.refreshOnMainQueue();
}

// Default gets version 1 and confidence 0, the same version as an accepted detection. Only a real
// sport is stored with the hand-made version.
void storeHandMadeSport(ProjectDocument& project, SportDetectorType sport)
{
    if (sport == SportDetectorType::Default)
        storeSport(project, sport, 1, 0);
    else
        storeSport(project, sport, ProjectSportDetection::handMadeVersion, 100.0);
}

// The caller words the question, as the reasons for the package differ. A no ends the chain
// without a further message.
void offerSamplePackage(ProjectDocument& project, const QString& question, const QString& sportName)
{
    Functions::confirmAsync(question, project.windowForSheet(),
        [guard = QPointer<ProjectDocument>(&project), sportName](bool yes) {
            if (yes && guard)
                SportSamplePackageExport::exportSamplePackage(*guard, sportName);
        });
}

void changeSport(ProjectDocument& project, SportDetectorType sport)
{
    // Picking the current sport again asks and stores nothing, so a detected sport keeps its
    // version and confidence.
    if (sport == project.detectedSport())
        return;
    // A choice made by hand is replaced without a question, and no sample package is offered for
    // it.
    if (ProjectSportDetection::isChosenByHand(project)) {
        storeHandMadeSport(project, sport);
        return;
    }
    const QString question = localized("Changing the detected sport may influence some machine learning tasks. Qorl "
                                       "detected this project to be %@ with a confidence of %@%%, are you sure you "
                                       "want to switch to %@?",
        "set sports, args = detected sport, confidence of detection, new sport", localizedName(project.detectedSport()),
        SportDetectionPrompts::confidenceText(project.detectedSportConfidence()), rawValue(sport));
    Functions::confirmAsync(question, project.windowForSheet(), [guard = QPointer<ProjectDocument>(&project), sport](bool yes) {
        if (!yes || !guard)
            return;
        // The change is stored at once; the offer's answer comes later and does not undo it.
        storeHandMadeSport(*guard, sport);
        // Default names no sport that pictures could be examples of, so the chain ends with the
        // store.
        if (sport != SportDetectorType::Default) {
            offerSamplePackage(*guard,
                localized("In order to improve detection of %@ in the future we can creata a zip file containing a "
                          "series of screenshots of your project, by sending this zip file to %@ we can improve this "
                          "for all users. Do you want to help improve Qorl sports detection?",
                    "set sports", rawValue(sport), SportSamplePackageExport::supportAddressText()),
                rawValue(sport));
        }
    });
}

void requestSport(ProjectDocument& project)
{
    Functions::askTextOkCancel(
        localized("Please provide us with the name of the sport you would like to be detected in Qorl?",
            "request sport"),
        QString(), false, project.windowForSheet(),
        [guard = QPointer<ProjectDocument>(&project)](std::optional<QString> name) {
            // No name means that the question was called off. This way never changes the project's
            // sport: the name goes only into the offer and the package.
            if (!name || !guard)
                return;
            offerSamplePackage(*guard,
                localized("In order to add detection of %@ in the future we can creata a zip file containing a series "
                          "of screenshots of your project, by sending this zip file to %@ we can improve this for all "
                          "users. Do you allow Qorl to create this package from your project?",
                    "request sport", *name, SportSamplePackageExport::supportAddressText()),
                *name);
        });
}

void runDetection(ProjectDocument& project)
{
    ProjectSportDetection::detect(
        project, [](ProjectDocument& project, SportDetectorType sport, std::optional<double> confidence) {
            // Default as the answer stands for nothing found, so there is nothing to accept and
            // the project stays as it was.
            if (sport == SportDetectorType::Default) {
                Functions::showMessage(
                    localized("Qorl was unable to detect a sport in this video! Please select a sport manual.",
                        "detect sport"),
                    AlertStyle::informational, project.windowForSheet());
                return;
            }
            const QString name = localizedName(sport);
            const QString question = localized(
                "Qorl detected %@ with a confidence of %@%%, would you like to change this project to %@?",
                "detect sport", name, SportDetectionPrompts::confidenceText(confidence.value_or(0)), name);
            // The result travels in the closure and reaches the project only after a yes. It is
            // stored with version 1, which keeps it apart from a choice by hand.
            Functions::confirmAsync(question, project.windowForSheet(),
                [guard = QPointer<ProjectDocument>(&project), sport, confidence](bool yes) {
                    if (yes && guard)
                        storeSport(*guard, sport, 1, confidence.value_or(0));
                });
        });
}

} // namespace

QString SportDetectionPrompts::confidenceText(double confidence)
{
    // Rounding happens on hundredths of a percent: 0.87341 becomes 8734.1, then 8734, then 87.34.
    const double percent = std::round(confidence * 10000) / 100;
    QString text = QString::number(percent, 'g', QLocale::FloatingPointShortest);
    // The shortest form drops a zero fraction, so 0.5 gives "50" and becomes "50.0". A text with
    // an exponent is left alone, since ".0" after it would not be a number.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

void SportDetectionPrompts::setSport(ProjectDocument& project, const QString& identifier)
{
    // Raw values are tried first, so the request identifier is compared only when it names no
    // sport. An empty or unknown identifier ends in a detection.
    if (const std::optional<SportDetectorType> sport = sportDetectorTypeFromRawValue(identifier))
        changeSport(project, *sport);
    else if (identifier == QLatin1String(requestSportIdentifier))
        requestSport(project);
    else
        runDetection(project);
}
