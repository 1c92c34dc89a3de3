<?xml version="1.0" encoding="UTF-8"?>
<!--
  Measurement sheet: the print document of a record (/ZAN with INPUT, the
  separators and the logo) as an HTML page. Numbers are formatted with the
  field's display format or "###,##0.00" and their separators translated to
  /ZAN/@decimalseparator and /ZAN/@thousandseparator. Every text of the record
  is written as text (escaped); nothing here disables output escaping.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:msxsl="urn:schemas-microsoft-com:xslt" exclude-result-prefixes="msxsl">
  <xsl:output method="html" encoding="UTF-8" indent="no"
              doctype-public="-//W3C//DTD HTML 4.01//EN" doctype-system="http://www.w3.org/TR/html4/strict.dtd"/>

  <xsl:key name="field" match="/ZAN/INPUT/FIELD" use="@fieldname"/>

  <xsl:variable name="in" select="/ZAN/INPUT"/>
  <xsl:variable name="dec">
    <xsl:choose>
      <xsl:when test="string-length(/ZAN/@decimalseparator) &gt; 0"><xsl:value-of select="substring(/ZAN/@decimalseparator, 1, 1)"/></xsl:when>
      <xsl:otherwise>.</xsl:otherwise>
    </xsl:choose>
  </xsl:variable>
  <xsl:variable name="thou" select="substring(/ZAN/@thousandseparator, 1, 1)"/>
  <xsl:variable name="metric" select="not(key('field', 'Metric')/@value = '0')"/>
  <xsl:variable name="cert" select="translate(normalize-space(key('field', 'Override')/@value), 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')"/>
  <xsl:variable name="sy" select="starts-with($cert, 'SY')"/>
  <xsl:variable name="mu" select="starts-with($cert, 'MU')"/>
  <xsl:variable name="letters" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz%'"/>

  <!-- units of the unit system of the record -->
  <xsl:variable name="unitsdoc">
    <u entity="length" m="m" i="ft"/>
    <u entity="weight" m="kg" i="lbs"/>
    <u entity="lineal" m="kg/mm" i="lbs/in"/>
    <u entity="area" m="m²" i="ft²"/>
    <u entity="volume" m="L" i="gal"/>
    <u entity="rm" m="kg·m" i="lbs·ft"/>
  </xsl:variable>
  <xsl:variable name="units" select="msxsl:node-set($unitsdoc)/u"/>

  <!-- ============================================================ numbers -->

  <!-- A number in a format: blank when not a number; "%" is a literal sign
       (the value is not multiplied); a trailing "." prints no separator. -->
  <xsl:template name="number">
    <xsl:param name="value"/>
    <xsl:param name="format"/>
    <xsl:variable name="n" select="number($value)"/>
    <xsl:if test="$n = $n">
      <xsl:variable name="f0">
        <xsl:choose>
          <xsl:when test="string-length($format) = 0">###,##0.00</xsl:when>
          <xsl:otherwise><xsl:value-of select="$format"/></xsl:otherwise>
        </xsl:choose>
      </xsl:variable>
      <xsl:variable name="f1" select="translate($f0, '%', '')"/>
      <xsl:variable name="f2">
        <xsl:choose>
          <xsl:when test="substring($f1, string-length($f1)) = '.'"><xsl:value-of select="substring($f1, 1, string-length($f1) - 1)"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="$f1"/></xsl:otherwise>
        </xsl:choose>
      </xsl:variable>
      <xsl:value-of select="translate(format-number($n, $f2), '.,', concat($dec, $thou))"/>
      <xsl:if test="contains($f0, '%')">%</xsl:if>
    </xsl:if>
  </xsl:template>

  <!-- The printed value of a FIELD (the context node). -->
  <xsl:template name="value">
    <xsl:param name="format" select="@displayformat"/>
    <xsl:variable name="t" select="@fieldtype"/>
    <xsl:choose>
      <xsl:when test="@entity = 'flag' or $t = 'String' or $t = 'Memo' or $t = 'Boolean' or $t = 'Date' or $t = 'DateTime' or $t = 'Graphic'">
        <xsl:value-of select="."/>
      </xsl:when>
      <!-- a print text of words (a print rule: "Foil", "N/A", "12.0%") -->
      <xsl:when test="string-length(translate(., $letters, '')) != string-length(.)">
        <xsl:value-of select="."/>
      </xsl:when>
      <xsl:when test="$t = 'Float'">
        <xsl:call-template name="number">
          <xsl:with-param name="value" select="@value"/>
          <xsl:with-param name="format" select="$format"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="$t = 'Integer' or $t = 'Word' or $t = 'Byte'">
        <xsl:call-template name="number">
          <xsl:with-param name="value" select="@value"/>
          <xsl:with-param name="format">
            <xsl:choose>
              <xsl:when test="string-length($format) &gt; 0"><xsl:value-of select="$format"/></xsl:when>
              <xsl:otherwise>###,##0</xsl:otherwise>
            </xsl:choose>
          </xsl:with-param>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise><xsl:value-of select="."/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <xsl:template name="unit">
    <xsl:param name="entity" select="@entity"/>
    <xsl:variable name="u" select="$units[@entity = $entity]"/>
    <xsl:choose>
      <xsl:when test="$metric"><xsl:value-of select="$u/@m"/></xsl:when>
      <xsl:otherwise><xsl:value-of select="$u/@i"/></xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- ============================================================ field grids -->

  <!-- One row per named field present in the document: label, value, unit. -->
  <xsl:template name="fields">
    <xsl:param name="names"/>
    <xsl:variable name="list" select="concat(normalize-space($names), ' ')"/>
    <xsl:if test="$list != ' '">
      <xsl:variable name="name" select="substring-before($list, ' ')"/>
      <xsl:for-each select="key('field', $name)[1]">
        <tr class="f">
          <td class="label"><xsl:value-of select="@displaylabel"/></td>
          <td class="value"><xsl:call-template name="value"/></td>
          <td class="unit"><xsl:call-template name="unit"/></td>
        </tr>
      </xsl:for-each>
      <xsl:call-template name="fields">
        <xsl:with-param name="names" select="substring-after($list, ' ')"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <xsl:template name="section">
    <xsl:param name="heading"/>
    <xsl:param name="names"/>
    <xsl:param name="id"/>
    <div class="section" id="{$id}">
      <h2><xsl:value-of select="$heading"/></h2>
      <table class="fields">
        <xsl:call-template name="fields">
          <xsl:with-param name="names" select="$names"/>
        </xsl:call-template>
      </table>
    </div>
  </xsl:template>

  <!-- A table of rows (RECORD elements) with the named columns. -->
  <xsl:template name="grid">
    <xsl:param name="rows"/>
    <xsl:param name="names"/>
    <xsl:param name="class" select="'grid'"/>
    <table class="{$class}">
      <tr>
        <xsl:call-template name="grid-heads">
          <xsl:with-param name="row" select="$rows[1]"/>
          <xsl:with-param name="names" select="$names"/>
        </xsl:call-template>
      </tr>
      <xsl:for-each select="$rows">
        <tr>
          <xsl:call-template name="grid-cells">
            <xsl:with-param name="row" select="."/>
            <xsl:with-param name="names" select="$names"/>
          </xsl:call-template>
        </tr>
      </xsl:for-each>
    </table>
  </xsl:template>

  <xsl:template name="grid-heads">
    <xsl:param name="row"/>
    <xsl:param name="names"/>
    <xsl:variable name="list" select="concat(normalize-space($names), ' ')"/>
    <xsl:if test="$list != ' '">
      <xsl:variable name="name" select="substring-before($list, ' ')"/>
      <xsl:variable name="f" select="$row/FIELD[@fieldname = $name]"/>
      <th>
        <xsl:value-of select="$f/@displaylabel"/>
        <xsl:variable name="u"><xsl:for-each select="$f"><xsl:call-template name="unit"/></xsl:for-each></xsl:variable>
        <xsl:if test="string-length($u) &gt; 0"> (<xsl:value-of select="$u"/>)</xsl:if>
      </th>
      <xsl:call-template name="grid-heads">
        <xsl:with-param name="row" select="$row"/>
        <xsl:with-param name="names" select="substring-after($list, ' ')"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <xsl:template name="grid-cells">
    <xsl:param name="row"/>
    <xsl:param name="names"/>
    <xsl:variable name="list" select="concat(normalize-space($names), ' ')"/>
    <xsl:if test="$list != ' '">
      <xsl:variable name="name" select="substring-before($list, ' ')"/>
      <td>
        <xsl:for-each select="$row/FIELD[@fieldname = $name][1]">
          <xsl:if test="@fieldtype = 'Float' or @fieldtype = 'Integer' or @fieldtype = 'Word'"><xsl:attribute name="class">num</xsl:attribute></xsl:if>
          <xsl:call-template name="value"/>
        </xsl:for-each>
      </td>
      <xsl:call-template name="grid-cells">
        <xsl:with-param name="row" select="$row"/>
        <xsl:with-param name="names" select="substring-after($list, ' ')"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- A sail's figure: the svg child of its row, rebuilt element by element
       (drawing elements and their presentation attributes only). -->
  <xsl:template match="*" mode="svg">
    <xsl:if test="contains(' svg g path polyline polygon line circle ellipse rect text tspan title ', concat(' ', local-name(), ' '))">
      <xsl:element name="{local-name()}">
        <xsl:for-each select="@*">
          <xsl:if test="not(starts-with(translate(local-name(), 'ON', 'on'), 'on')) and not(contains(local-name(), 'href')) and not(local-name() = 'style')">
            <xsl:attribute name="{local-name()}"><xsl:value-of select="."/></xsl:attribute>
          </xsl:if>
        </xsl:for-each>
        <xsl:apply-templates select="node()" mode="svg"/>
      </xsl:element>
    </xsl:if>
  </xsl:template>
  <xsl:template match="text()" mode="svg"><xsl:value-of select="."/></xsl:template>

  <xsl:template name="figure">
    <xsl:for-each select="svg[1]">
      <svg class="sail" preserveAspectRatio="xMidYMid meet">
        <xsl:for-each select="@viewBox | @sail | @error"><xsl:attribute name="{local-name()}"><xsl:value-of select="."/></xsl:attribute></xsl:for-each>
        <xsl:apply-templates select="node()" mode="svg"/>
      </svg>
      <xsl:if test="@error"><div class="error"><xsl:value-of select="@error"/></div></xsl:if>
    </xsl:for-each>
  </xsl:template>

  <!-- ============================================================ page -->

  <xsl:template match="/">
    <html>
      <head>
        <title>Measurement sheet for <xsl:value-of select="key('field', 'YachtName')"/></title>
        <style type="text/css">
          body { font-family: Tahoma, Arial, sans-serif; font-size: 8pt; margin: 0; }
          .page { width: 190mm; margin: 0 auto; }
          .header { display: table; width: 100%; border-bottom: 2px solid #12346e; }
          .header img { width: 18mm; height: 18mm; float: left; margin-right: 4mm; }
          .header h1 { font-size: 14pt; margin: 0; white-space: pre; }
          .header .cert { font-size: 11pt; font-weight: bold; }
          h2 { font-size: 9pt; background: #12346e; color: white; padding: 1px 4px; margin: 6px 0 2px 0; }
          h3 { font-size: 8pt; margin: 4px 0 2px 0; }
          table { border-collapse: collapse; }
          table.fields { width: 100%; }
          table.fields td { padding: 0 4px; border-bottom: 1px dotted #bbb; }
          td.label { width: 50%; } td.value { text-align: right; width: 30%; } td.unit { width: 20%; }
          table.grid { width: 100%; margin-bottom: 4px; }
          table.grid th { text-align: left; border-bottom: 1px solid #12346e; padding: 0 3px; }
          table.grid td { padding: 0 3px; border-bottom: 1px dotted #bbb; vertical-align: top; }
          td.num, tr.total td { text-align: right; }
          .comments { white-space: pre-wrap; }
          svg.sail { width: 30mm; height: 30mm; }
          svg.sail path, svg.sail polyline, svg.sail line { fill: none; stroke: #1e5ab4; stroke-width: 8; }
          svg.sail .rig, svg.sail g.rig path, svg.sail g.rig polyline { stroke: #888; stroke-dasharray: 40 20; }
          svg.sail .outline { fill: #1e5ab4; fill-opacity: 0.12; }
          svg.sail text { font-size: 120px; fill: #333; stroke: none; }
          .error { color: #b00; }
          .footer { margin-top: 8px; border-top: 2px solid #12346e; background: #eef2f8; padding: 2px 4px; font-size: 7pt; }
        </style>
      </head>
      <body>
        <div class="page">
          <xsl:call-template name="header"/>
          <xsl:call-template name="inventory"/>
          <xsl:call-template name="section">
            <xsl:with-param name="id" select="'stability'"/>
            <xsl:with-param name="heading" select="'FLOTATION AND STABILITY'"/>
            <xsl:with-param name="names" select="'IncTestType MeasFB FlotDate SG FFM FAM Inv_Meas_Code Inv_Meas_Comment W1 W2 W3 W4 LCFD PD1 PD2 PD3 PD4 WD PLM GSA RSA'"/>
          </xsl:call-template>
          <xsl:choose>
            <xsl:when test="$sy"><xsl:call-template name="rig-sy"/></xsl:when>
            <xsl:otherwise><xsl:call-template name="rig"/></xsl:otherwise>
          </xsl:choose>
          <xsl:choose>
            <xsl:when test="$sy"><xsl:call-template name="propeller-sy"/></xsl:when>
            <xsl:otherwise>
              <xsl:call-template name="section">
                <xsl:with-param name="id" select="'propeller'"/>
                <xsl:with-param name="heading" select="'PROPELLER'"/>
                <xsl:with-param name="names" select="'Propeller PIPAadd PI TWSC PRD PBW PSD PHD PHL PSA ESL ST1 ST2 ST3 ST4 ST5 EDL sdST1 sdST2 sdST3 sdST4 sdST5 p3PSD p3PHD p3PHL p3PSA p3ESL APH APT APB'"/>
              </xsl:call-template>
            </xsl:otherwise>
          </xsl:choose>
          <xsl:call-template name="section">
            <xsl:with-param name="id" select="'hull'"/>
            <xsl:with-param name="heading" select="'HULL / BOAT'"/>
            <xsl:with-param name="names" select="'CIN PRDocNo HCN ARMD RUD LightStn TT MCA_Cert Class Designer Builder AgeDt SeriesDt REG LOA ClubDsp ClRM Skeg ECM CB_Down CREW PowerWinch CEXT Dcrn AsymCLOnly LIST CANT KCDA CBRC CBMC CBTC WCBA CBDA WCBB CBDB'"/>
          </xsl:call-template>
          <div class="section" id="comments">
            <h2>Comments</h2>
            <div class="comments"><xsl:value-of select="key('field', 'Comments')"/></div>
          </div>
          <xsl:call-template name="sails"/>
          <div class="footer">
            <xsl:value-of select="key('field', 'YachtName')"/> - <xsl:value-of select="key('field', 'SailNo')"/> -
            measurement data as recorded by the measurer; the certificate is issued by the rating office.
          </div>
        </div>
      </body>
    </html>
  </xsl:template>

  <xsl:template name="header">
    <div class="header" id="header">
      <xsl:if test="string-length(/ZAN/images/certlogo) &gt; 0">
        <img alt="logo" src="data:image/png;base64,{normalize-space(/ZAN/images/certlogo)}"/>
      </xsl:if>
      <h1>Measurement  datasheet</h1>
      <div class="cert">
        <xsl:value-of select="key('field', 'Override')"/>
        <xsl:text> </xsl:text>
        <xsl:value-of select="/ZAN/@zanyear"/>
      </div>
      <table class="fields">
        <tr><td class="label">Measurer</td><td>
          <xsl:variable name="mail" select="key('field', 'MeasurerEmail')/@value"/>
          <xsl:choose>
            <xsl:when test="string-length($mail) &gt; 0"><a href="mailto:{$mail}"><xsl:value-of select="key('field', 'Measurer')"/></a></xsl:when>
            <xsl:otherwise><xsl:value-of select="key('field', 'Measurer')"/></xsl:otherwise>
          </xsl:choose>
        </td></tr>
        <tr><td class="label">Measurement date</td><td><xsl:value-of select="key('field', 'MeasDate')"/></td></tr>
        <tr><td class="label">Yacht name</td><td class="yacht"><xsl:value-of select="key('field', 'YachtName')"/></td></tr>
        <tr><td class="label">Sail number</td><td><xsl:value-of select="key('field', 'SailNo')"/></td></tr>
        <tr><td class="label">Data in</td><td class="units">
          <xsl:choose>
            <xsl:when test="$metric">Metric (m, kg, kg/mm, m², L, kg·m)</xsl:when>
            <xsl:otherwise>Imperial (ft, lbs, lbs/in, ft², gal, lbs·ft)</xsl:otherwise>
          </xsl:choose>
        </td></tr>
      </table>
    </div>
  </xsl:template>

  <!-- ============================================================ inventory -->

  <xsl:template name="inventory">
    <xsl:variable name="inv" select="$in/INVENTORY"/>
    <div class="section" id="inventory">
      <h2>INVENTORY</h2>
      <xsl:variable name="ballast" select="$inv/INVITEM[@InvCode = '_ballast']"/>
      <xsl:if test="$ballast/RECORD">
        <h3>BALLAST</h3>
        <xsl:call-template name="grid">
          <xsl:with-param name="rows" select="$ballast/RECORD"/>
          <xsl:with-param name="names" select="'InvItemId Kind Description Weight LCG VCG TCG'"/>
        </xsl:call-template>
      </xsl:if>
      <xsl:for-each select="key('field', 'BallastWeightTotal')[1]">
        <table class="fields"><tr class="total"><td class="label">Fixed Ballast Total</td><td class="value"><xsl:call-template name="value"/></td><td class="unit"><xsl:call-template name="unit"/></td></tr></table>
      </xsl:for-each>
      <xsl:variable name="tanks" select="$inv/INVITEM[@InvCode = '_tank']"/>
      <xsl:if test="$tanks/RECORD">
        <h3>TANKS</h3>
        <xsl:call-template name="grid">
          <xsl:with-param name="rows" select="$tanks/RECORD"/>
          <xsl:with-param name="names" select="'InvItemId SG Capacity ConditionM LCG VCG Description'"/>
        </xsl:call-template>
        <xsl:call-template name="aggregates">
          <xsl:with-param name="item" select="$tanks"/>
          <xsl:with-param name="names" select="'WeightM tLCGm tVCGm'"/>
        </xsl:call-template>
      </xsl:if>
      <xsl:variable name="solid" select="$inv/INVITEM[@InvCode = '_solid']"/>
      <xsl:if test="$solid/RECORD">
        <h3>OTHER ITEMS</h3>
        <xsl:call-template name="grid">
          <xsl:with-param name="rows" select="$solid/RECORD"/>
          <xsl:with-param name="names" select="'InvItemId Kind Deductible WeightM LCG VCG Description'"/>
        </xsl:call-template>
        <xsl:call-template name="aggregates">
          <xsl:with-param name="item" select="$solid"/>
          <xsl:with-param name="names" select="'TotalM'"/>
        </xsl:call-template>
      </xsl:if>
    </div>
  </xsl:template>

  <xsl:template name="aggregates">
    <xsl:param name="item"/>
    <xsl:param name="names"/>
    <xsl:variable name="list" select="concat(normalize-space($names), ' ')"/>
    <xsl:if test="$list != ' '">
      <xsl:variable name="name" select="substring-before($list, ' ')"/>
      <xsl:for-each select="$item/aggregate[@fieldname = $name][1]">
        <table class="fields"><tr class="total"><td class="label"><xsl:value-of select="$name"/></td><td class="value">
          <xsl:call-template name="number"><xsl:with-param name="value" select="@value"/></xsl:call-template>
        </td><td class="unit"/></tr></table>
      </xsl:for-each>
      <xsl:call-template name="aggregates">
        <xsl:with-param name="item" select="$item"/>
        <xsl:with-param name="names" select="substring-after($list, ' ')"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- ============================================================ rig -->

  <xsl:variable name="mizzenfields" select="'PY MDT1Y MDL1Y MDT2Y MDL2Y TLY BASY EY BDY IY EB'"/>

  <xsl:template name="rig">
    <div class="section" id="rig">
      <h2>RIG</h2>
      <table class="fields">
        <xsl:call-template name="fields">
          <xsl:with-param name="names" select="concat('pfBackstay pfForestay pfInner_forestay pfBase_of_mast pfRunning_backstays pfCheckstays ',
            'CMast Furl MFRL ArtSprit LentRig FiberRig SPR RotMast ',
            'P IG ISP ISPAlt MDT1 MDL1 MDT2 MDL2 TL MW GO E J BAS FSD SFJ SPL WPL TPS BD MWT MCG ', $mizzenfields)"/>
        </xsl:call-template>
      </table>
      <xsl:variable name="ft" select="$in/INVENTORY/INVITEM[@InvCode = 'mhft']/RECORD"/>
      <xsl:if test="$ft">
        <h3>Foretriangles</h3>
        <table class="grid">
          <tr><th>FTId</th><th>I</th><th>J</th><th>JZ</th><th>Furler</th><th>Comment</th></tr>
          <xsl:for-each select="$ft">
            <xsl:variable name="id" select="FIELD[@fieldname = 'FTId']/@value"/>
            <tr>
              <td><xsl:value-of select="FIELD[@fieldname = 'FTId']"/></td>
              <td class="num"><xsl:for-each select="FIELD[@fieldname = 'I']"><xsl:call-template name="value"/></xsl:for-each></td>
              <td class="num"><xsl:for-each select="FIELD[@fieldname = 'J']"><xsl:call-template name="value"/></xsl:for-each></td>
              <td class="num"><xsl:for-each select="FIELD[@fieldname = 'JZ']"><xsl:call-template name="value"/></xsl:for-each></td>
              <td><xsl:value-of select="$in/SAILS/SAIL[@SailCode = 'jib']/RECORD[FIELD[@fieldname = 'FTId']/@value = $id][FIELD[@fieldname = 'Active']/@value = '1']/FIELD[@fieldname = 'Furler']"/></td>
              <td><xsl:value-of select="FIELD[@fieldname = 'Description']"/></td>
            </tr>
          </xsl:for-each>
        </table>
      </xsl:if>
    </div>
  </xsl:template>

  <xsl:template name="rig-sy">
    <xsl:call-template name="section">
      <xsl:with-param name="id" select="'rig'"/>
      <xsl:with-param name="heading" select="'RIG'"/>
      <xsl:with-param name="names" select="concat('RigType CMast LentRig FiberRig P IG ISP BAS E BD CPW MDT1 MDL1 MDT2 MDL2 TL MW GO J SFJ FSD SPL TPS WPL ', $mizzenfields)"/>
    </xsl:call-template>
  </xsl:template>

  <xsl:template name="propeller-sy">
    <xsl:call-template name="section">
      <xsl:with-param name="id" select="'propeller'"/>
      <xsl:with-param name="heading" select="'PROPELLER'"/>
      <xsl:with-param name="names" select="'Propeller PI PIPAadd ClubProp TWSC BTH_Diam PRD PIPA'"/>
    </xsl:call-template>
    <xsl:call-template name="section">
      <xsl:with-param name="id" select="'winches'"/>
      <xsl:with-param name="heading" select="'POWERED WINCHES'"/>
      <xsl:with-param name="names" select="'SY_Winch_HY_LS SY_Winch_SH_LS'"/>
    </xsl:call-template>
    <div class="section" id="superstructures">
      <h2>SUPERSTRUCTURES</h2>
      <table class="fields">
        <xsl:call-template name="fields"><xsl:with-param name="names" select="'Area_Front Area_Side'"/></xsl:call-template>
        <xsl:for-each select="key('field', 'DomeAreas')[1]">
          <tr class="f"><td class="label">Dome frontal areas (m²)</td><td class="value"><xsl:value-of select="."/></td><td class="unit"/></tr>
        </xsl:for-each>
      </table>
    </div>
  </xsl:template>

  <!-- ============================================================ sails -->

  <xsl:variable name="common" select="' SailArea MeasDate Manufacturer MaterialCode Comment'"/>

  <xsl:template name="sails">
    <div class="section" id="sails">
      <xsl:call-template name="sail-kind">
        <xsl:with-param name="code" select="'main'"/>
        <xsl:with-param name="heading" select="'MAINSAIL'"/>
        <xsl:with-param name="names" select="'SailId HB MGT MGU MGM MGL'"/>
      </xsl:call-template>
      <xsl:call-template name="sail-kind">
        <xsl:with-param name="code" select="'mizzen'"/>
        <xsl:with-param name="heading" select="'MIZZEN'"/>
        <xsl:with-param name="names" select="'SailId HBY MGTY MGUY MGMY MGLY'"/>
      </xsl:call-template>
      <xsl:call-template name="sail-kind">
        <xsl:with-param name="code" select="'jib'"/>
        <xsl:with-param name="heading" select="'HEADSAILS'"/>
        <xsl:with-param name="names" select="'SailId JH JGT JGU JGM JGL LPG JIBLUFF Battens Flying Furler FTId'"/>
      </xsl:call-template>
      <xsl:call-template name="sail-kind">
        <xsl:with-param name="code" select="'sym_spin'"/>
        <xsl:with-param name="heading" select="'SYMMETRIC SPINNAKERS'"/>
        <xsl:with-param name="names" select="'SailId SLU SLE SL SMG SF'"/>
      </xsl:call-template>
      <xsl:call-template name="sail-kind">
        <xsl:with-param name="code" select="'asym_spin'"/>
        <xsl:with-param name="heading" select="'ASYMMETRIC SPINNAKERS'"/>
        <xsl:with-param name="names" select="'SailId SLU SLE ASL AMG ASF FTId'"/>
      </xsl:call-template>
      <xsl:call-template name="sail-kind">
        <xsl:with-param name="code" select="'quad'"/>
        <xsl:with-param name="heading" select="'QUADRILATERAL SAILS'"/>
        <xsl:with-param name="names" select="'SailId QLE QHL QFL QCD QLM MastId'"/>
      </xsl:call-template>
      <xsl:call-template name="sail-kind">
        <xsl:with-param name="code" select="'mizss'"/>
        <xsl:with-param name="heading" select="'MIZZEN STAYSAILS'"/>
        <xsl:with-param name="names" select="'SailId YSD YSMG YSF Use'"/>
      </xsl:call-template>
      <xsl:if test="$sy">
        <h3>Sail areas</h3>
        <table class="fields">
          <xsl:call-template name="fields"><xsl:with-param name="names" select="'SY_SA_Main SY_SA_Mizzen SY_SA_Sym SY_SA_Asym SY_SA_Mizss SY_SA_Mizzen_Rc'"/></xsl:call-template>
        </table>
      </xsl:if>
    </div>
  </xsl:template>

  <!-- The active sails of one kind; nothing when there are none. -->
  <xsl:template name="sail-kind">
    <xsl:param name="code"/>
    <xsl:param name="heading"/>
    <xsl:param name="names"/>
    <xsl:variable name="rows" select="$in/SAILS/SAIL[@SailCode = $code]/RECORD[FIELD[@fieldname = 'Active']/@value = '1']"/>
    <xsl:if test="$rows">
      <div class="sailkind" id="sails-{$code}">
        <h2><xsl:value-of select="$heading"/></h2>
        <table class="grid">
          <tr>
            <xsl:call-template name="grid-heads">
              <xsl:with-param name="row" select="$rows[1]"/>
              <xsl:with-param name="names" select="$names"/>
            </xsl:call-template>
            <th>Area (<xsl:call-template name="unit"><xsl:with-param name="entity" select="'area'"/></xsl:call-template>)</th>
            <th>Meas.Date</th><th>Maker</th><th>Material</th><th>Comment</th>
            <xsl:if test="$rows/svg"><th>Figure</th></xsl:if>
          </tr>
          <xsl:for-each select="$rows">
            <tr class="sail">
              <xsl:call-template name="grid-cells">
                <xsl:with-param name="row" select="."/>
                <xsl:with-param name="names" select="concat($names, $common)"/>
              </xsl:call-template>
              <xsl:if test="$rows/svg"><td class="figure"><xsl:call-template name="figure"/></td></xsl:if>
            </tr>
          </xsl:for-each>
        </table>
      </div>
    </xsl:if>
  </xsl:template>

</xsl:stylesheet>
