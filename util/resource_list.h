#pragma once
// The application's text resources, in their fixed order.  Each line is one
// of:
//   T(name)                  a text shown as it stands; class = name with the
//                            first letter in upper case
//   C(name, class)           the same with a class of its own
//   F(name, args, english)   a printf format taking the arguments named by
//                            args ('s' text, 'd' int, see format_check.h);
//                            english is the built-in text used when the
//                            resource file's text does not fit its arguments
#define ORTEL_TEXT_RESOURCES(T, C, F) \
    /* Titles */ \
    T(waittitle) \
    T(waitingtitle) \
    T(infotitle) \
    T(errortitle) \
    T(acktitle) \
    T(sysinffailtitle) \
    T(rebootfailtitle) \
    T(uploadfailtitle) \
    T(uploadrunningtitle) \
    T(devmismatchtitle) \
    F(uploadtitle, "s", "Upload firmware to %s") \
    T(doubleentrytitle) \
    F(printdevtitle, "s", "Print configuration of %s") \
    T(printfiletitle) \
    F(settimetitle, "s", "Set the clock of %s") \
    F(wizardtitle, "s", "Setup wizard for %s") \
    T(transfertitle) \
    T(newdevtitle) \
    F(proptitle, "s", "Properties of %s") \
    T(helptitle) \
    T(nomatchpwdtitle) \
    T(confirmtitle) \
    T(conftitle) \
    T(newconftitle) \
    T(getpwdtitle) \
    T(warnsimpletitle) \
    T(warntitle) \
    T(nouploadtitle) \
    /* Words */ \
    T(emptystring) \
    T(errorstring) \
    T(onstring) \
    T(offstring) \
    T(ofstring) \
    T(okstring) \
    T(badstring) \
    T(unknownstring) \
    T(versionstring) \
    F(loaderrormsg, "s", "Cannot read the file: %s") \
    T(copystring) \
    T(editstring) \
    T(loadstring) \
    T(savestring) \
    T(cancelstring) \
    T(helpstring) \
    T(devicestring) \
    T(devicesstring) \
    T(seldevicesstring) \
    T(abbrversionstring) \
    T(abbrserialstring) \
    T(fwupgradestring) \
    T(bootloaderstring) \
    T(firstupgradestring) \
    T(dataupgradestring) \
    T(pcmciaupgradestring) \
    T(firstupgradeprevstring) \
    T(uploadstring) \
    T(elementstring) \
    T(instring) \
    T(forstring) \
    T(nextstring) \
    T(finishstring) \
    T(serviastring) \
    T(contentstring) \
    T(indexstring) \
    C(searchstring, "SearchString") \
    T(yearwildcardstring) \
    T(unconfiguredstring) \
    T(checkingstring) \
    T(uploadingstring) \
    T(switchingstring) \
    C(multiplestring, "MultipleString") \
    T(newfolderstring) \
    T(nopluginsstring) \
    /* Transport error texts */ \
    T(tftpresolveerror) \
    T(tftptimeouterror) \
    F(tftprecverror, "s", "Network error: %s") \
    F(tftpserverror, "s", "The device reports: %s") \
    T(tftpblockseqerror) \
    F(tftpunknownerror, "d", "Unexpected TFTP packet (opcode %d)") \
    T(serialtimeouterror) \
    T(serialpwderror) \
    /* Messages */ \
    F(reqsysinfomsg, "s", "Asking %s for its system information...") \
    F(transconffrommsg, "s", "Reading the configuration of %s...") \
    F(transconftomsg, "s", "Writing the configuration to %s...") \
    F(notreachmsg, "ss", "The device %s does not answer:\n%s") \
    F(nottransconffrommsg, "ss", "Cannot read the configuration of %s:\n%s") \
    F(nottransconftomsg, "ss", "Cannot write the configuration to %s:\n%s") \
    F(ioerrormsg, "s", "File error: %s") \
    F(tftperrormsg, "s", "Transfer failed:\n%s") \
    F(waitrebootmsg, "s", "Waiting for %s to restart...") \
    F(errrebootmsg, "s", "The device %s did not come back after its restart.") \
    T(warnswitchfirmmsg) \
    T(warnuploadmsg) \
    F(erruploadmsg, "s", "The firmware upload failed:\n%s") \
    F(transuploadmsg, "dd", "%d%% sent, %d bytes per second") \
    T(notreachuploadmsg) \
    F(confirmdeldevicemsg, "s", "Remove the device %s from the list?") \
    T(cannotfindverinfmsg) \
    F(cannotfinddescfilemsg, "ss", "No description file for %s, firmware version %s.") \
    F(incompconfmsg, "s", "This configuration was not made for a %s.\nLoad it anyway?") \
    F(conffrommsg, "s", "Configuration saved on %s") \
    F(confformsg, "ss", "%s configuration of %s") \
    T(confeditmsg) \
    T(confnewmsg) \
    T(confprintmsg) \
    F(incompuploadmsg, "s", "This firmware was not made for a %s.\nUpload it anyway?") \
    T(doubleentrymsg) \
    F(readdescrmsg, "d", "Reading the device description... %d%%") \
    F(linesreadmsg, "d", "%d lines read") \
    F(cannotopenmsg, "s", "Cannot open the file %s.") \
    F(writeerrormsg, "s", "Cannot write the file: %s") \
    T(autodetectmsg) \
    F(searchmsg, "d", "Searching for devices... %d found") \
    F(searchmsg2, "sd", "Searching on %s... %d found") \
    T(nodevsfoundmsg) \
    F(printfootmsg, "s", "Ortelcraft %s") \
    F(printhead1msg, "s", "Configuration of %s") \
    F(printhead2msg, "ss", "Device type %s, firmware version %s") \
    F(confdevmismatchmsg, "s", "This configuration file is not for a %s.\nLoad it anyway?") \
    T(pagename) \
    T(printcontmsg) \
    F(nowizmsg, "s", "There is no setup wizard for a %s.") \
    T(noclockmsg) \
    F(transferlinesmsg, "d", "%d lines transferred") \
    F(transferbytesmsg, "d", "%d bytes transferred") \
    T(nomatchpwdmsg) \
    T(confirmquitmsg) \
    T(warnsimplemsg) \
    T(warnoldermsg) \
    T(nouploadmsg) \
    /* Tool tips of the symbol bar */ \
    T(q_newtext) \
    T(q_searchtext) \
    T(q_deletetext) \
    T(q_checktext) \
    T(q_checkalltext) \
    T(q_configtext) \
    T(q_loadconftext) \
    T(q_saveconftext) \
    T(q_uploadtext) \
    T(q_optionstext) \
    T(q_helptext) \
    T(q_assisttext) \
    T(q_monitortext) \
    /* Help viewer */ \
    C(boldFont, "Boldfont") \
    C(linkColor, "Linkcolor") \
    /* Feature names */ \
    T(featnostring) \
    T(featipxstring) \
    T(featbrgstring) \
    T(featcapistring) \
    T(featleasestring) \
    T(featdialstring) \
    T(featdslstring) \
    T(featfaxstring) \
    T(featmodemstring) \
    T(featvpn5string) \
    T(featvpn25string) \
    T(featvpn100string) \
    T(featvpnustring) \
    T(featp2pstring) \
    /* Device information page */ \
    T(infonamestring) \
    T(infonamedstring) \
    T(infodevicestring) \
    T(infodevicedstring) \
    T(infoversionstring) \
    T(infoversiondstring) \
    T(infoserialstring) \
    T(infoserialdstring) \
    T(inforelstring) \
    T(inforeldstring) \
    T(infomacaddrstring) \
    T(infomacaddrdstring) \
    T(infoipaddrstring) \
    T(infoipaddrdstring) \
    T(infotimeoutstring) \
    T(infotimeoutdstring) \
    T(infotimeoutsstring) \
    T(infotimeouts2string) \
    T(infovorpodistring) \
    T(infovorpodidstring) \
    T(infovorpodipstring) \
    T(infovorpodinstring) \
    T(infofeatstring) \
    T(infofeatdstring) \
    T(infofirmsafestring) \
    T(infofirmsafedstring) \
    T(infofirmsafesstring) \
    T(infofirmsafeastring) \
    T(infofirmsafenstring) \
    T(infofirmsafecstring) \
    T(infoimgstring) \
    T(infoimgactstring) \
    T(infoimgdstring) \
    T(infoimgvstring)

// Further texts of this program's own, after the fixed list: messages that
// the fixed list has no resource for.  Same forms as above.
#define ORTEL_OWN_TEXT_RESOURCES(T, C, F) \
    T(tftpsizeerror) \
    T(tftpoptionerror) \
    T(tftpbusyerror) \
    T(serialbusyerror) \
    T(serialtoolongerror) \
    T(serialcancelerror) \
    T(serialcontrolerror) \
    T(imagebaderror) \
    T(imageshorterror) \
    T(xmodemerror) \
    T(uploadstartmsg) \
    F(pwdaskedmsg, "", "The device asks for a password.") \
    F(searchresulttitle, "", "Search") \
    F(ackwriteconfmsg, "s", "Write the configuration to %s now?") \
    F(transferquitmsg, "s", "A transfer to %s is running. Quit anyway?") \
    F(serialopenerror, "ss", "Cannot open the serial port %s: %s") \
    T(printnocmdmsg) \
    F(printcmdstartmsg, "s", "The print command cannot be started:\n%s") \
    F(printcmdearlymsg, "s", "The print command ended before it had read the whole document:\n%s") \
    F(printcmdstalledmsg, "s", "The print command took nothing for 30 seconds:\n%s") \
    F(libfoldermsg, "s", "Library folder searched: %s") \
    F(fieldrefusedmsg, "sss", "\"%s\" in the section \"%s\" would not reach the device as shown:\n%s") \
    F(rulenumbermsg, "dd", "The number must lie between %d and %d.") \
    T(rulesignmsg) \
    T(ruleipaddrmsg) \
    T(rulecontrolmsg) \
    F(ruletimemsg, "s", "A time is given in hours and minutes, the minutes with two digits, as in %s.") \
    F(ruledatemsg, "ssss", "A date is given as %s, %s and %s, as in %s.") \
    T(ruledaystring) \
    T(rulemonthstring) \
    T(ruleyearstring) \
    F(fieldnottakenmsg, "ss", "\"%s\" cannot be taken as it stands:\n%s") \
    T(ruleemptymsg) \
    T(rulezeromsg) \
    F(rulestepmsg, "d", "The number must be a multiple of %d.") \
    T(rulewholemsg) \
    T(rulenoaddrmsg) \
    F(rulenotbeforemsg, "s", "The time must not be earlier than %s, the time before it.") \
    F(rulenotaftermsg, "s", "The time must not be later than %s, the time after it.") \
    F(conftoolargemsg, "sss", "The configuration for %s would come back from the device as %s bytes, more than the %s bytes\nthat a read can take.\nNothing was written.") \
    F(confirmdelgroupmsg, "sd", "Delete the group %s and the %d devices in it?") \
    F(tablelisttitle, "s", "%s List") \
    F(tableaddtitle, "s", "Add to %s") \
    F(listreaderrormsg, "s", "Cannot read the device list file\n%s\nWhat could not be read is left out, and the file is left as it is.") \
    T(notafileerror) \
    F(keyringlibraryerrormsg, "s", "Cannot load the library for the desktop's keyring\n%s\nSaved passwords are kept in the device list file.") \
    F(listleftoutmsg, "sds", "The device list file\n%s\nholds %d lines that this program cannot use: they are left out,\nand the file is rewritten without them when the program ends.\nThe file as it was is kept in\n%s") \
    F(listnocopymsg, "sds", "The device list file\n%s\nholds %d lines that this program cannot use, and no copy of it could be made:\n%s\nThe file is left as it is when the program ends; changes made in this window are not saved.") \
    T(nomatchackmsg) \
    T(pwdwrongmsg) \
    T(badipaddrmsg) \
    T(badportmsg) \
    T(baddescrmsg) \
    T(badpasswordmsg) \
    F(listchangedmsg, "s", "The device list file\n%s\nwas changed by another program (another Ortelcraft?) after this one read it.\n\nSave this list: write the groups, devices and options of this window over it;\nthe other program's changes are lost.\nKeep the file: quit and leave it as it is; the changes made in this window are lost.\nCancel: go back to the program.") \
    T(nodeviceshintmsg) \
    F(notreachnamemsg, "sss", "The device %s (%s) does not answer:\n%s") \
    F(notreachallmsg, "ds", "%d devices do not answer:\n%s") \
    T(unwrittenquitmsg) \
    F(transferendedmsg, "s", "The transfer to %s has ended.")
